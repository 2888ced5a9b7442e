#include "client/screens/maps/change_state_scene.hpp"
#include "client/screens/maps/map_design_scene.hpp"
#include "client/screens/maps/map_family_scene.hpp"
#include "client/screens/maps/map_preview_scene.hpp"
#include "client/screens/maps/map_scene.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/maps/packaged_maps.hpp"
#include "tools/gallery/sample.hpp"

namespace quorvel::gallery {
namespace {

using test::Driver;
using test::TestClient;

constexpr PlayerIDType kDesigner{7};

TestClient& SignedIn(Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    Player ada = Player::Create(kDesigner, std::nullopt, "Ada");
    ada.Level = 23;
    SignIn::DoSignIn(ada, EncodedAuth("ada@example.com", "t"));
    return client;
}

/// Cat, who looks after the maps.
TestClient& MapAdmin(Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    Player cat = Player::Create(PlayerIDType(8), std::nullopt, "Cat");
    cat.Level = 40;
    cat.Flags.Enable(PlayerFlags::MapAdmin);
    SignIn::DoSignIn(cat, EncodedAuth("cat@example.com", "t"));
    return client;
}

MapFamily Family(int id, std::string name, bool isPublic) {
    MapFamily family{.ID = MapFamilyIDType(id),
                     .Name = std::move(name),
                     .Description = "Twelve islands around a calm inland sea, joined by narrow straits.",
                     .Tags = {"Islands", "Small"},
                     .CreatedBy = kDesigner,
                     .CreatedOn = TimeZk::UtcNow() - TimeSpan::FromDays(40),
                     .UnlockLevel = 1};
    if (isPublic) {
        family.DateMadePublic = TimeZk::UtcNow() - TimeSpan::FromDays(12);
    }
    return family;
}

std::shared_ptr<const MapDetails> DefaultMap() {
    test::InstallPackagedMaps();
    auto map = std::make_shared<MapDetails>(
        *test::PackagedMap(BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template().MapID));
    if (!map->FamilyForClient) {
        map->FamilyForClient = Family(map->FamilyID.GetValue(), "Medium Earth", true);
    }
    map->StateForClient = MapState::Public;
    return map;
}

MapDetails Version(int id, std::string version, MapState state) {
    MapDetails map = *DefaultMap();
    map.ID = MapIDType(id);
    map.VersionForClient = std::move(version);
    map.StateForClient = state;
    return map;
}

MapReviewInfo Review(int reviewer, std::string name, std::string text, int helpful, int unhelpful,
                     std::optional<std::string> response = std::nullopt) {
    MapReviewInfo review{
        .NumHelpful = helpful,
        .NumUnhelpful = unhelpful,
        .ResponseDate = TimeZk::UtcNow() - TimeSpan::FromDays(2),
        .ResponseOpt = std::move(response),
        .Review = std::move(text),
        .ReviewDate = TimeZk::UtcNow() - TimeSpan::FromDays(5),
        .Reviewer = {.Info = {.Name = std::move(name), .Level = 31}, .PlayerID = PlayerIDType(reviewer), .Rating = 4}};
    if (review.ResponseOpt) {
        review.Responder = MapReviewInfoPlayer{.Info = {.Name = "Ada", .Level = 23}, .PlayerID = kDesigner};
    }
    return review;
}

std::shared_ptr<MapFamilyExtended> Extended() {
    auto data = std::make_shared<MapFamilyExtended>();
    data->Map = DefaultMap();
    data->Family = *data->Map->FamilyForClient;
    data->Family.CreatedBy = kDesigner;
    data->Family.Description = "Twelve islands around a calm inland sea, joined by narrow straits.";
    data->Family.Tags = {"Islands", "Small"};
    data->CreatorInfo = {.Name = "Ada", .Level = 23};
    data->AverageRating = 4.26;
    data->NumRatings = 38;
    data->YourRating = 3;
    data->Favorited = true;
    data->Reviews = {Review(21, "Brannoc", "Tight and quick. The straits make every turn a real choice.", 12, 1,
                            "Thank you! The southern strait was widened in version 3."),
                     Review(22, "Cressida", "Lovely to look at, though the north is too easy to hold.", 3, 1),
                     Review(23, "Dunstan", "Good for two players; crowded with six.", 0, 0)};
    return data;
}

const Sample kMyMaps("maps/my-maps", [](Driver& ui) {
    auto& client = SignedIn(ui);
    client.Push<MapDesignScene>(std::vector{Family(1, "Islands of the Inland Sea", false),
                                            Family(2, "Archipelago", true), Family(3, "frozen north", false)});
});

const Sample kMyMapsNone("maps/my-maps-none",
                         [](Driver& ui) { SignedIn(ui).Push<MapDesignScene>(std::vector<MapFamily>()); });

const Sample kNewMap("maps/new-map", [](Driver& ui) {
    SignedIn(ui).Push<MapFamilyNameDescriptionScene>(std::nullopt, [](const std::string&, const std::string&) {});
});

const Sample kRename("maps/rename", [](Driver& ui) {
    SignedIn(ui).Push<MapFamilyNameDescriptionScene>(Family(2, "Archipelago", true),
                                                     [](const std::string&, const std::string&) {});
});

const Sample kFamily("maps/family", [](Driver& ui) {
    MapFamily family = Family(1, "Islands of the Inland Sea", false);
    family.PendingRejection = "The territories in the far north are too small to read their army numbers.";
    SignedIn(ui).Push<MapFamilyScene>(
        family, Action(),
        std::vector{Version(101, "3", MapState::Development), Version(102, "2", MapState::Testing),
                    Version(103, "1", MapState::Public)});
});

const Sample kUnlockLevel("maps/unlock-level", [](Driver& ui) {
    SignedIn(ui).Push<MapUnlockLevelScene>(Family(1, "Islands of the Inland Sea", false),
                                           std::vector{40, 200, 12, 9, 9, 15, 30}, [](int) {});
});

const Sample kChangeState("maps/change-state", [](Driver& ui) {
    SignedIn(ui).Push<ChangeStateScene>(Version(102, "2", MapState::Testing), Action());
});

const Sample kReviewList("maps/review-list", [](Driver& ui) {
    auto& client = MapAdmin(ui);
    MapFamily own = Family(4, "Cat's Crossing", true);
    own.CreatedBy = PlayerIDType(8);
    client.Push<MapDesignScene>(std::vector{Family(1, "Islands of the Inland Sea", false), own});
});

const Sample kReviewVersions("maps/review-versions", [](Driver& ui) {
    MapDetails waiting = Version(104, "4", MapState::RequestPublic);
    MapDetails published = Version(103, "3", MapState::Public);
    waiting.FamilyForClient->CreatedBy = published.FamilyForClient->CreatedBy = kDesigner;
    MapAdmin(ui).Push<MapFamilyScene>(Family(1, "Islands of the Inland Sea", true), Action(),
                                      std::vector{published, waiting});
});

const Sample kReview("maps/review", [](Driver& ui) {
    MapDetails waiting = Version(104, "4", MapState::RequestPublic);
    waiting.FamilyForClient->CreatedBy = kDesigner;
    MapAdmin(ui).Push<ChangeStateScene>(waiting, Action());
});

const Sample kSendBack("maps/send-back",
                       [](Driver& ui) { MapAdmin(ui).Push<SendMapBackScene>(MapIDType(104), Action()); });

const Sample kChecklist("maps/go-public-checklist",
                        [](Driver& ui) { SignedIn(ui).Push<GoPublicChecklistScene>(Action()); });

const Sample kMapPage("maps/page", [](Driver& ui) { SignedIn(ui).Push<MapScene>(Extended()); });

const Sample kRespond("maps/respond", [](Driver& ui) {
    SignedIn(ui).Push<RespondToMapReviewScene>(
        MapFamilyIDType(1), Review(22, "Cressida", "Lovely to look at, though the north is too easy to hold.", 3, 1),
        [](const std::optional<std::string>&) {});
});

const Sample kRateDialog("maps/rate", [](Driver& ui) { SignedIn(ui).Show<RateAndReviewMapDialog>(Extended()); });

const Sample kPreview("maps/preview", [](Driver& ui) {
    auto& client = SignedIn(ui);
    MapPreview::Open(client.Stack(), DefaultMap(),
                     [](const BonusDetails& bonus) { return std::to_string(bonus.Amount); });
    ui.WaitUntil([&] { return client.Showing<MapPreview>() != nullptr; });
    client.Settle();
});

}  // namespace
}  // namespace quorvel::gallery
