#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/screens/maps/map_design_scene.hpp"
#include "client/screens/maps/map_family_scene.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "server/game_server.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/map/map_family.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/requests/map_design_requests.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/game_server/wire_client.hpp"
#include "tests/support/game_server/wire_player.hpp"
#include "tests/support/maps/designed_maps.hpp"
#include "tests/support/paths.hpp"

namespace quorvel {
namespace {

constexpr const char* kMapReviewPassword = "Review-Password-3318";

struct MapReviewJourney : test::OnlineFixture, testing::WithParamInterface<engine::ScreenInfo> {
    MapReviewJourney() { Screen = GetParam(); }

    test::WirePlayer SignUpOnTheWire(const std::string& name, const std::string& email) {
        return test::SignUpOnTheWire(Server->Port(), name, email, kMapReviewPassword);
    }
    void GrantMapAdmin(const std::string& email) {
        const test::ServerCommandResult granted =
            test::RunServerCommand(ServerData.Path(), {"--grant-map-admin", email});
        ASSERT_EQ(granted.Status, 0) << granted.Output;
    }
    void Move(test::WirePlayer& who, MapIDType map, MapState state) {
        ASSERT_FALSE(who.Posts->Ask(Message::ChangeMapModeAsync, who.Login, map, state).Error);
    }
    /// The names of the families that a list of the designer's screen shows.
    std::vector<std::string> Listed(const engine::Object& list) {
        std::vector<std::string> names;
        for (const engine::Label* label : list.GetAllInChildren<engine::Label>()) {
            if (label->Owner().Name() == "NameLabel") {
                names.push_back(label->PlainText());
            }
        }
        return names;
    }
    /// What a player sees at the journey's size reads whole, and with QUORVEL_SCREENSHOTS naming a folder is saved.
    void LookHere(const std::string& name) {
        Await();
        EXPECT_THAT(Game().Ui.LayoutProblems(), testing::IsEmpty()) << name;
        test::SaveAsShown(Game(), name);
    }
    /// Ada, on a device of her own, opens the page of her map from her maps in development.
    MapFamilyScene& OpenAdasMap() {
        Start();
        SignInWithEmail("ada@review.example", kMapReviewPassword);
        OpenMyFirstMap();
        return Game().Shown<MapFamilyScene>();
    }
    void AwaitListed(const engine::ObjectRef& list, const std::vector<std::string>& names, const char* why) {
        Game().Ui.WaitUntil(
            [&] {
                Game().Settle();
                return Listed(*list) == names;
            },
            TimeSpan::FromSeconds(20));
        EXPECT_EQ(Listed(*list), names) << why;
    }
};

// A map admin's open list of the maps that wait for review takes in a map as its designer asks, and lets it go as
// it is withdrawn or judged, without a refresh; the designer's open page shows the reviewer's note as the map is
// sent back, and its state as it is published.
TEST_P(MapReviewJourney, TheReviewersListAndTheDesignersPageFollowTheMapWithoutARefresh) {
    test::WirePlayer ada = SignUpOnTheWire("Ada Drafts", "ada@review.example");
    test::WirePlayer cat = SignUpOnTheWire("Cat Checks", "cat@review.example");
    GrantMapAdmin("cat@review.example");
    const MapFamily family = ada.Posts
                                 ->Ask(Message::CreateMapFamilyAsync, ada.Login, std::string("Review Isles"),
                                       std::string("Twelve islands"), test::DozenIslands())
                                 .Require();
    const MapDetails uploaded = ada.Posts->Ask(Message::GetMapsInFamilyAsync, ada.Login, family.ID).Require().at(0);
    ASSERT_FALSE(ada.Posts
                     ->Ask(Message::UpdateMapDetailsAsync, ada.Login, test::DesignedDozenIslands(uploaded),
                           std::optional<MapDesignMetadata>())
                     .Error);

    // Cat, who looks after the maps, has her maps open with none waiting.
    Start();
    SignInWithEmail("cat@review.example", kMapReviewPassword);
    Click("AccountBtn");
    Click("Map development");
    Await();
    MapDesignScene& list = Game().Shown<MapDesignScene>();
    EXPECT_FALSE(list.ReviewSection->IsActiveInHierarchy());

    Move(ada, uploaded.ID, MapState::RequestPublic);
    AwaitListed(list.ReviewRowsContainer, {"Review Isles"}, "asked to be made public");
    EXPECT_TRUE(list.ReviewSection->IsActiveInHierarchy());
    LookHere("map-review-list-live");
    Move(ada, uploaded.ID, MapState::Development);
    AwaitListed(list.ReviewRowsContainer, {}, "withdrawn by its designer");
    EXPECT_FALSE(list.ReviewSection->IsActiveInHierarchy());
    Move(ada, uploaded.ID, MapState::RequestPublic);
    AwaitListed(list.ReviewRowsContainer, {"Review Isles"}, "asked again");

    // She looks at the waiting version in the designer, as its designer drew it, before she judges it.
    Click("Review");
    Await();
    ASSERT_EQ(Game().SceneName(), "Map versions");
    LookHere("map-review-versions-live");
    LookAtTheVersionInReview([this] { LookHere("map-review-look-live"); });
    BackToMenu();

    // Ada has her map's page open as Cat, elsewhere, sends it back and later publishes it.
    MapFamilyScene& page = OpenAdasMap();
    EXPECT_FALSE(page.RejectionContainer->IsActiveInHierarchy());
    Move(cat, uploaded.ID, MapState::Development);
    Game().Ui.WaitUntil(
        [&] {
            Game().Settle();
            return page.RejectionContainer->IsActiveInHierarchy();
        },
        TimeSpan::FromSeconds(20));
    ASSERT_TRUE(page.RejectionContainer->IsActiveInHierarchy()) << "the reviewer's note, without a refresh";
    EXPECT_THAT(page.RejectionLabel->PlainText(), testing::HasSubstr("sent it back to development"));
    LookHere("map-family-sent-back-live");
    Click(page.AcknowledgeRejection);
    Await();
    EXPECT_FALSE(page.RejectionContainer->IsActiveInHierarchy());

    Move(ada, uploaded.ID, MapState::RequestPublic);
    Move(cat, uploaded.ID, MapState::Public);
    Game().Ui.WaitUntil(
        [&] {
            Game().Settle();
            return Game().Ui.HasTextContaining("Public");
        },
        TimeSpan::FromSeconds(20));
    EXPECT_TRUE(Game().Ui.HasTextContaining("Public")) << "the version's state, without a refresh";
    EXPECT_FALSE(page.RejectionContainer->IsActiveInHierarchy());
}

// The operator removes a designer's map from use with the server's program: her page of it says why, and its version
// offers nothing but its deletion, which she takes.
TEST_P(MapReviewJourney, AMapTheOperatorRemovedSaysWhyToItsDesignerAndOffersOnlyItsDeletion) {
    test::WirePlayer ada = SignUpOnTheWire("Ada Drafts", "ada@review.example");
    const MapFamily family = ada.Posts
                                 ->Ask(Message::CreateMapFamilyAsync, ada.Login, std::string("Rude Isles"),
                                       std::string("Twelve islands"), test::DozenIslands())
                                 .Require();
    const MapDetails uploaded = ada.Posts->Ask(Message::GetMapsInFamilyAsync, ada.Login, family.ID).Require().at(0);
    const test::ServerCommandResult removed = test::RunServerCommand(
        ServerData.Path(),
        {"--remove-map", fmt::format("{}", uploaded.ID.GetValue()), "Its drawing spells an insult."});
    ASSERT_EQ(removed.Status, 0) << removed.Output;

    MapFamilyScene& page = OpenAdasMap();
    ASSERT_TRUE(page.RejectionContainer->IsActiveInHierarchy()) << "the operator's note";
    EXPECT_THAT(page.RejectionLabel->PlainText(), testing::HasSubstr("removed the version"));
    EXPECT_THAT(page.RejectionLabel->PlainText(), testing::HasSubstr("Its drawing spells an insult."));
    const std::vector<MapFamilyRow*> rows = page.MapFamilyRows->GetAllInChildren<MapFamilyRow>();
    ASSERT_EQ(rows.size(), 1U);
    MapFamilyRow& version = *rows.at(0);
    EXPECT_EQ(version.StateLabel->PlainText(), "Removed by the operator");
    for (const engine::ButtonRef& change :
         {version.EditBtn, version.ChangeModeBtn, version.ChangeVersionBtn, version.DuplicateBtn}) {
        EXPECT_FALSE(change->IsInteractable()) << change->Text() << ": a change that the server refuses";
    }
    LookHere("map-family-removed-by-the-operator");
    Click(version.DeleteBtn);
    Click("Yes, Delete it");
    Await();
    EXPECT_TRUE(page.MapFamilyRows->GetAllInChildren<MapFamilyRow>().empty()) << "the version is gone";
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, MapReviewJourney, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const testing::TestParamInfo<engine::ScreenInfo>& info) {
                             return info.param.Size.x > info.param.Size.y ? std::string("Desktop")
                                                                          : std::string("Phone");
                         });

}  // namespace
}  // namespace quorvel
