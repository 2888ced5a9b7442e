/*
 * Drives the client's map screens, from the list of a designer's maps to the preview and the
 * rating dialog, and checks the sentences they show. The first tests call the text functions
 * directly; the rest use a fixture that signs a player in and works the screens by clicks. Such a
 * test opens a scene, takes the request it sent from the fake server, answers or fails it, and
 * calls Settle before looking at widgets, because a reply shows its effect only once the client
 * has settled. Openers and callbacks are replaced by lambdas that record what they were given.
 * Tests on the parameterised fixture run once on a desktop screen and once on a phone screen.
 */
#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/platform/application/app_state.hpp"
#include "client/platform/openers/maps.hpp"
#include "client/platform/services/file_picker.hpp"
#include "client/screens/common/map_rating.hpp"
#include "client/screens/maps/change_state_scene.hpp"
#include "client/screens/maps/map_design_scene.hpp"
#include "client/screens/maps/map_family_scene.hpp"
#include "client/screens/maps/map_preview_scene.hpp"
#include "client/screens/maps/map_scene.hpp"
#include "client/screens/maps/map_texts.hpp"
#include "client/screens/scenarios/scenario_map.hpp"
#include "client/ui/dialogs/prompts.hpp"
#include "client/ui/dialogs/tags_dialog.hpp"
#include "engine/canvas/canvas_passes.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/toggle.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/community/feedback.hpp"
#include "shared/protocol/requests/community_requests.hpp"
#include "shared/protocol/requests/map_design_requests.hpp"
#include "shared/protocol/requests/map_requests.hpp"
#include "shared/viewmodels/session/deployment.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/maps/packaged_maps.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel {
namespace {

using test::Pid;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

// With no ratings the average is not shown at all, so 0 reads as "TBD" and not as a score of zero.
// Averages are rounded to one decimal, 4.26 to 4.3, and a whole number drops its decimal, 4 and
// not 4.0. The form with one argument leaves the count out.
TEST(MapTexts, RatingsSizesVotesAndBonusValuesReadAsPlayersExpect) {
    EXPECT_EQ(MapRatingText(0, 0), "Rated TBD (0 ratings)");
    EXPECT_EQ(MapRatingText(4.26, 12), "Rated 4.3 / 5 (12 ratings)");
    EXPECT_EQ(MapRatingText(4, 1), "Rated 4 / 5 (1 rating)");
    // The browser's rows and the map's page say the same.
    EXPECT_EQ(MapRatingText(3.666), "Rated 3.7 / 5");

    // One territory, one bonus and, after the next line, one distribution mode put all three nouns
    // in the singular; the second map checks that zero takes the plural.
    MapDetails one = test::MapBuilder::Line(1).Bonus(1, 2, {1}).Build();
    one.DistributionModes.emplace(DistributionIDType(5), DistributionMode{.ID = DistributionIDType(5), .Name = "A"});
    EXPECT_EQ(MapTexts::Size(one), "1 territory, 1 bonus, 1 distribution mode");
    EXPECT_EQ(MapTexts::Size(test::MapBuilder::Line(3).Build()), "3 territories, 0 bonuses, 0 distribution modes");

    // The arguments are the helpful and the unhelpful votes, and the total is their sum: 3 and 1
    // read as "3 players of 4". The noun follows the first number, so 1 of 1 is "1 player".
    EXPECT_EQ(MapTexts::HelpfulStatus(3, 1), "3 players of 4 found this review helpful");
    EXPECT_EQ(MapTexts::HelpfulStatus(1, 0), "1 player of 1 found this review helpful");

    // The amount arrives as text and is shown as it came. Exactly "1" gives the singular, so "01"
    // keeps its zero and takes the plural.
    EXPECT_EQ(MapTexts::ArmiesPerTurn("1"), "1 army per turn");
    EXPECT_EQ(MapTexts::ArmiesPerTurn("0"), "0 armies per turn");
    EXPECT_EQ(MapTexts::ArmiesPerTurn("01"), "01 armies per turn");
}

TEST(MapTexts, AnSvgIsRefusedBeyondItsLimitAndEachRefusalOfTheServerHasItsMessage) {
    // The limit is inclusive: 3,000,000 bytes give no message, one more byte gives one that names
    // both the limit and the actual length.
    EXPECT_EQ(MapTexts::SvgTooLong(3'000'000), std::nullopt);
    const std::optional<std::string> over = MapTexts::SvgTooLong(3'000'001);
    ASSERT_TRUE(over.has_value());
    EXPECT_THAT(*over, HasSubstr("smaller than 3,000,000 bytes.  This SVG is 3,000,001 bytes long."));

    // The second argument is the contact address that the message for a server error quotes.
    // Falling back to an empty string turns a missing message into a failed match instead of an
    // exception.
    EXPECT_THAT(MapTexts::StoreVisionError(ErrorTypes::VisionTooBig, "").value_or(""),
                HasSubstr("The maximum size is 3500 wide and 2500 high."));
    EXPECT_THAT(MapTexts::StoreVisionError(ErrorTypes::ServerError, "help@example.org").value_or(""),
                HasSubstr("to me at help@example.org and I will help you!"));
    // For these errors only the presence of a message is checked, not its wording; the number
    // printed on failure tells which error lost its text.
    for (const ErrorTypes known :
         {ErrorTypes::MapsMayOnlyContain4000Territories, ErrorTypes::InvalidXml, ErrorTypes::SvgUnitsMustUsePixels,
          ErrorTypes::CannotUseNegativeTerritoryIDs, ErrorTypes::CannotHaveDuplicateTerritoryIDs,
          ErrorTypes::CannotUseGroupAsTerritory, ErrorTypes::BezierTooBig}) {
        EXPECT_TRUE(MapTexts::StoreVisionError(known, "").has_value()) << static_cast<int>(known);
    }
    // An empty result leaves the error to the caller, which may have its own words for it, as the
    // duplicate prompt does for a version string that is too long.
    EXPECT_EQ(MapTexts::StoreVisionError(ErrorTypes::StringTooLong, ""), std::nullopt) << "not about the drawing";
}

TEST(MapTexts, TheUnlockLevelThatFewestMapsUseIsRecommended) {
    // The position in the list is the level and the value is the number of maps on it. Levels 0
    // and 1 are passed over although both hold 0 maps here; of the rest, levels 3 and 4 tie at 3
    // maps and the lower one wins.
    const auto recommended = MapTexts::RecommendUnlockLevel({0, 0, 5, 3, 3, 7});
    ASSERT_TRUE(recommended.has_value());
    EXPECT_EQ(recommended->Level, 3);
    EXPECT_EQ(recommended->OtherMaps, 3);
    EXPECT_THAT(MapTexts::UnlockIntroduction(recommended),
                HasSubstr("set your map to level 3, since only 3 other maps are currently assigned"));
    EXPECT_THAT(MapTexts::UnlockIntroduction(MapTexts::RecommendUnlockLevel({9, 9, 4, 1})),
                HasSubstr("level 3, since only 1 other map is currently"));
    // A list that ends at level 1 has no level that may be recommended, so the result is empty
    // even though counts exist.
    EXPECT_EQ(MapTexts::RecommendUnlockLevel({4, 7}), std::nullopt);
}

// Base of the screen tests. Its helpers build families and versions that belong to player 7, who
// is signed in, so a test that needs a stranger's map or a reviewer has to change the creator or
// sign in somebody else.
class MapScreens : public testing::Test, public test::TestClient {
protected:
    MapScreens() { SignInAs(7, "Ada"); }
    // The picked path is static and outlives the fixture, so it is cleared here; otherwise the
    // next test would still pick this test's file.
    ~MapScreens() override { FilePicker::SetPathForTests(std::nullopt); }

    static MapFamily Family(int id, std::string name) {
        return {.ID = MapFamilyIDType(id), .Name = std::move(name), .CreatedBy = Pid(7), .UnlockLevel = 1};
    }
    /// A map that passes every check but the names, which publishing also needs.
    static MapDetails Version(int id, std::string version, MapState state, bool named = true) {
        MapDetails map = test::MapBuilder::Line(3).Bonus(1, 2, {1, 2}).Build();
        for (auto it = map.Territories.begin(); it != map.Territories.end(); ++it) {
            // The name is made from the territory's key, so the first territory of the line is
            // "Land 1"; the designer test relies on that text to recognise an unchanged copy.
            it.value().Name = named ? fmt::format("Land {}", it->first) : "";
        }
        for (auto it = map.Bonuses.begin(); it != map.Bonuses.end(); ++it) {
            it.value().Name = "North";
        }
        map.ID = MapIDType(id);
        map.FamilyID = MapFamilyIDType(1);
        map.VersionForClient = std::move(version);
        map.StateForClient = state;
        map.FamilyForClient = Family(1, "Isles");
        return map;
    }
    // Writes the contents to a temporary file and makes it the file that the picker returns. The
    // process id in the name keeps test processes that run side by side apart; within one process
    // each call overwrites the last file.
    void PickFile(const std::string& contents) {
        const auto path = std::filesystem::temp_directory_path() / fmt::format("map-pages-{}.svg", ::getpid());
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the picker learns its path. Binary mode keeps the byte count exact, on
        // which the tests of the size limit depend.
        std::ofstream(path, std::ios::binary) << contents;
        FilePicker::SetPathForTests(path);
    }
    // Returns the texts in the order of the container's children, so comparing the result with a
    // list checks the sorting as well as the names.
    std::vector<std::string> RowNames(const engine::Object& container) const {
        std::vector<std::string> names;
        for (const engine::Label* label : container.GetAllInChildren<engine::Label>()) {
            // A row holds other labels too; the name of the object that owns the label picks out
            // the one with the row's title.
            if (label->Owner().Name() == "NameLabel") {
                names.push_back(label->PlainText());
            }
        }
        return names;
    }
};

TEST_F(MapScreens, ANewMapIsUploadedFromAnSvgFileAndListedWhileAnOverLongOneNeverLeaves) {
    MapDesignScene::Open(Stack());
    // The scene asks for the families as soon as it opens. An empty list, as opposed to an
    // unanswered request, is what brings up the label for no maps.
    Server.Take(Message::GetMyMapFamiliesAsync).Answer(std::optional(std::vector<MapFamily>()));
    Settle();
    MapDesignScene& scene = Shown<MapDesignScene>();
    EXPECT_TRUE(Ui.Has("NoneLabel"));

    // Exactly at the limit the text goes on to the form; one character more is refused here.
    PickFile("<svg>" + std::string(3'000'001 - 11, ' ') + "</svg>");
    Click(scene.AddNewBtn);
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("This SVG is 3,000,001 bytes long."));
    Click("Okay");
    // The length is checked before the form opens, so the player does not type a name for a
    // drawing that cannot be sent.
    EXPECT_EQ(Showing<MapFamilyNameDescriptionScene>(), nullptr);

    // The two tags take 5 and 6 characters, together 11, so 2,999,989 spaces bring the text to
    // exactly 3,000,000.
    const std::string svg = "<svg>" + std::string(3'000'000 - 11, ' ') + "</svg>";
    PickFile(svg);
    Click(scene.AddNewBtn);
    MapFamilyNameDescriptionScene& form = Shown<MapFamilyNameDescriptionScene>();
    EXPECT_TRUE(form.NoticePanel->IsActiveSelf());
    const test::LookSteps rest{.Rest = [this] { Settle(); }};
    test::LookAtEachSize(*this, test::kBothSizes, "A new map's name", "my-maps-new", rest);
    // A name of spaces counts as empty, since the text is trimmed before it is checked; the same
    // trimming turns "  Isles " into "Isles" in the request.
    Fill(form.NameBox, "   ");
    Click(form.SaveBtn);
    EXPECT_EQ(AlertText(), "You must enter a name");
    Click("Okay");
    Fill(form.NameBox, "  Isles ");
    Fill(form.DescBox, " Small islands ");
    Click(form.SaveBtn);
    auto create = Server.Take(Message::CreateMapFamilyAsync);
    EXPECT_EQ(std::get<1>(create.Arguments), "Isles");
    EXPECT_EQ(std::get<2>(create.Arguments), "Small islands");
    // Comparing the lengths is enough to show that the drawing was not cut short, and a failure
    // does not print three million characters.
    EXPECT_EQ(std::get<3>(create.Arguments).size(), svg.size());
    create.Answer(std::optional(Family(1, "Isles")));
    Settle();
    // After a successful creation the list is read from the server again, so the rows come from
    // this answer and not from the family that the creation returned.
    Server.Take(Message::GetMyMapFamiliesAsync)
        .Answer(std::optional(std::vector{Family(2, "beach"), Family(1, "Isles"), Family(3, "Atoll")}));
    Settle();
    EXPECT_FALSE(Ui.Has("NoneLabel"));
    // The order ignores case: by plain character codes "beach" would come last, after "Isles".
    EXPECT_THAT(RowNames(*scene.RowsContainer), ElementsAre("Atoll", "beach", "Isles"));
    test::LookAtEachSize(*this, test::kBothSizes, "My maps", "my-maps", rest);

    // The server's reason for refusing a drawing is told in words; nothing is added.
    PickFile("<svg/>");
    Click(scene.AddNewBtn);
    Fill(Shown<MapFamilyNameDescriptionScene>().NameBox, "Big");
    Click(Shown<MapFamilyNameDescriptionScene>().SaveBtn);
    Server.Take(Message::CreateMapFamilyAsync).Fail(ErrorTypes::VisionTooBig);
    Settle();
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("3500 wide and 2500 high"));
    // A failed creation must not set off another reading of the list, which would still be waiting
    // here.
    EXPECT_THAT(Server.Pending(), testing::IsEmpty());
}

TEST_F(MapScreens, VersionsAreListedByNameAndAPublishedOneIsTheAdministratorsToChange) {
    MapFamilyScene::Open(Stack(), Family(1, "Isles"), {});
    Server.Take(Message::GetMapsInFamilyAsync)
        .Answer(std::optional(std::vector{Version(11, "b", MapState::Development), Version(12, "A", MapState::Public),
                                          Version(13, "c", MapState::Testing)}));
    Settle();
    MapFamilyScene& scene = Shown<MapFamilyScene>();
    // The answer above comes in the order b, A, c, while the rows are sorted by name without
    // regard to case. From here on index 0 is the public version "A", 1 is "b" in development and
    // 2 is "c" in testing.
    std::vector<std::string> order;
    std::vector<bool> deletable;
    for (const MapFamilyRow* row : scene.MapFamilyRows->GetAllInChildren<MapFamilyRow>()) {
        order.push_back(row->VersionLabel->PlainText());
        // The flag is true only if all three buttons can be used, so a true entry vouches for
        // deleting, changing the mode and renaming together.
        deletable.push_back(row->DeleteBtn->IsInteractable() && row->ChangeModeBtn->IsInteractable() &&
                            row->ChangeVersionBtn->IsInteractable());
    }
    EXPECT_THAT(order, ElementsAre("A", "b", "c"));
    EXPECT_THAT(deletable, ElementsAre(false, true, true));
    // The public version also locks the deletion of the whole family. In the deletion test further
    // down, where the one version is in testing, the same button reacts and explains itself.
    EXPECT_FALSE(scene.DeleteBtn->IsInteractable());

    // A version that is not in development is only looked at in the designer, after saying so. The designer opens
    // the server's current copy, since a save in the designer leaves the row's copy behind.
    std::vector<std::string> designed;
    // Stands in for the designer and records the version's label with the name of its first
    // territory, which is enough to tell which copy of the map was handed over.
    Open::DesignMapVersion.Fill([&designed](StackRef, const MapDetails& map) {
        designed.push_back(map.VersionForClient.value_or("") + ": " + map.Territories.begin()->second.Name);
    });
    // Makes the server's copy differ from the row's: the first territory is "Saved" here and "Land
    // 1" in the row.
    const auto saved = [](MapDetails map) {
        map.Territories.begin().value().Name = "Saved";
        return map;
    };
    // These pointers are used across several answers below, so the test relies on the rows staying
    // alive while a single version is read for the designer.
    const std::vector<MapFamilyRow*> rows = scene.MapFamilyRows->GetAllInChildren<MapFamilyRow>();
    Click(rows.at(2)->EditBtn);
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("you will not be able to save changes to it"));
    Click("Cancel");
    EXPECT_TRUE(designed.empty());
    Click(rows.at(2)->EditBtn);
    Click("Yes - I'm just looking");
    Server.Take(Message::GetMapsInFamilyAsync)
        .Answer(std::optional(std::vector{saved(Version(13, "c", MapState::Testing))}));
    Settle();
    // A version in development opens with no question. It is opened twice with different answers,
    // and the second has to show "Saved", which proves that each opening reads the map afresh.
    Click(rows.at(1)->EditBtn);
    Server.Take(Message::GetMapsInFamilyAsync)
        .Answer(std::optional(std::vector{Version(11, "b", MapState::Development)}));
    Settle();
    Click(rows.at(1)->EditBtn);
    Server.Take(Message::GetMapsInFamilyAsync)
        .Answer(std::optional(std::vector{saved(Version(11, "b", MapState::Development))}));
    Settle();
    EXPECT_THAT(designed, ElementsAre("c: Saved", "b: Land 1", "b: Saved"));
    // An empty answer means that the version was deleted meanwhile. The player is told so, and the
    // designer stays closed although the row still holds a copy, hence the count of 3 below.
    Click(rows.at(1)->EditBtn);
    Server.Take(Message::GetMapsInFamilyAsync).Answer(std::optional(std::vector<MapDetails>{}));
    Settle();
    EXPECT_EQ(AlertText(), "This version no longer exists.  Please refresh.");
    Click("Okay");
    EXPECT_EQ(designed.size(), 3U);

    // A duplicate starts from the version's own label.
    MapFamilyRow& first = *scene.MapFamilyRows->GetAllInChildren<MapFamilyRow>().at(1);
    Click(first.DuplicateBtn);
    EXPECT_EQ(Shown<PromptForStringDialog>().Box->Text(), "b (dupe)");
    Click(Shown<PromptForStringDialog>().OkayBtn);
    // The prompt has its own message for this error, for which the messages about drawings give no
    // text.
    Server.Take(Message::DuplicateMapAsync).Fail(ErrorTypes::StringTooLong);
    Settle();
    EXPECT_EQ(AlertText(), "Please use a shorter version string");
}

// A reviewer who publishes a version changes its state on the designer's open page at once, with no wait dialog;
// news of another family changes nothing.
TEST_F(MapScreens, AVersionPublishedByAReviewerShowsItsStateOnTheOpenPage) {
    MapFamilyScene::Open(Stack(), Family(1, "Isles"), {});
    Server.Take(Message::GetMapsInFamilyAsync)
        .Answer(std::optional(std::vector{Version(11, "b", MapState::RequestPublic)}));
    Settle();
    // Looks the row up anew at each call, because the page may build new rows when it reads the
    // versions again.
    const auto state = [this] {
        return Shown<MapFamilyScene>().MapFamilyRows->GetAllInChildren<MapFamilyRow>().at(0)->StateLabel->PlainText();
    };
    const std::string waiting = state();
    // As the shell hands on the server's notice "MapChanged".
    App().MapChanged.Raise(2);
    // The number raised is the family's id. The page shows family 1, so news of family 2 must
    // leave no request behind.
    Settle();
    EXPECT_THAT(Server.Pending(), testing::IsEmpty()) << "another family's news";
    App().MapChanged.Raise(1);
    Settle();
    // This has to be checked while the request is still unanswered; after the answer a wait dialog
    // would be gone in any case and the check would prove nothing.
    EXPECT_FALSE(WaitText()) << "read again quietly";
    Server.Take(Message::GetMapsInFamilyAsync).Answer(std::optional(std::vector{Version(11, "b", MapState::Public)}));
    Settle();
    EXPECT_NE(state(), waiting);
    EXPECT_EQ(state(), MapTexts::StateString(MapState::Public));
}

TEST_F(MapScreens, TheUnlockLevelIsRecommendedBoundedAndSaved) {
    MapFamily family = Family(1, "Isles");
    std::optional<int> saved;
    // Each entry pairs the typed text with the level that should be saved. 57 is above the highest
    // level, 56, and is refused; 0 and -4 are raised to 1; the empty text stands for leaving the
    // box as it was filled in, which gives 3.
    const std::pair<std::string, std::optional<int>> typed[] = {{"57", std::nullopt}, {"0", 1}, {"-4", 1}, {"", 3}};
    for (const auto& [text, expected] : typed) {
        // A family on level 1 gets the recommended level in its box. The other rounds start from
        // 5, and their text is typed over it.
        family.UnlockLevel = text.empty() ? 1 : 5;
        MapUnlockLevelScene::Open(Stack(), family, [&](int level) { saved = level; });
        // The same counts as in the test of the recommendation, so the suggested level is 3 here
        // too.
        Server.Take(Message::GetMapUnlockLevelCountsAsync).Answer(std::optional(std::vector{0, 0, 5, 3, 3, 7}));
        Settle();
        MapUnlockLevelScene& scene = Shown<MapUnlockLevelScene>();
        if (text.empty()) {
            EXPECT_EQ(scene.Box->Text(), "3") << "level 1 starts at the recommended level";
        } else {
            Fill(scene.Box, text);
        }
        Click(scene.SaveBtn);
        if (!expected) {
            EXPECT_EQ(AlertText(), "The unlock level cannot be greater than 56");
            Click("Okay");
            // The refused entry leaves the scene open with nothing sent, so it is closed by hand
            // before the next round opens its own.
            Press(engine::KeyCode::Escape);
            Settle();
            continue;
        }
        auto update = Server.Take(Message::UpdateMapFamilyUnlockLevelAsync);
        EXPECT_EQ(std::get<2>(update.Arguments), *expected) << text;
        update.Answer();
        Settle();
        // The callback has to receive the bounded level and not the typed one, or the caller would
        // show 0 where the server holds 1.
        EXPECT_EQ(saved, expected);
        EXPECT_EQ(Showing<MapUnlockLevelScene>(), nullptr);
    }
}

TEST_F(MapScreens, PublishingNeedsAReadyMapAndEveryItemOfTheChecklistAndAsksForTagsTheFirstTime) {
    // Leaving testing warns of the test games; cancelling sends nothing.
    ChangeStateScene::Open(Stack(), Version(11, "1", MapState::Testing), {});
    Settle();
    ChangeStateScene& scene = Shown<ChangeStateScene>();
    // The state that the version already has cannot be chosen again.
    EXPECT_FALSE(scene.TestingBtn->IsInteractable());
    Click(scene.DevelopmentBtn);
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("will delete any test games"));
    Click("Cancel");
    // The warning comes before the request, so after cancelling there is nothing for the server to
    // undo.
    EXPECT_THAT(Server.Pending(), testing::IsEmpty());

    // To public: the checklist, not the warning, and three of four ticks are not enough.
    Click(scene.PublicBtn);
    GoPublicChecklistScene& checklist = Shown<GoPublicChecklistScene>();
    Click(checklist.BonusLinksToggle);
    Click(checklist.NonTouchToggle);
    Click(checklist.TestedToggle);
    Click(checklist.SubmitBtn);
    EXPECT_EQ(AlertText(), "You must complete all items to proceed");
    Click("Okay");
    Click(checklist.TerritoriesBigEnoughToggle);
    Click(checklist.SubmitBtn);
    auto change = Server.Take(Message::ChangeMapModeAsync);
    // A designer's submission asks for publication: the state sent is RequestPublic, not Public.
    EXPECT_EQ(std::get<2>(change.Arguments), MapState::RequestPublic);
    change.Answer();
    Settle();
    // The tags are asked for only after the server has accepted the change. By then the state
    // scene has closed, and the tags dialog is what remains.
    Server.Take(Message::GetTagVotesAsync)
        .Answer(std::optional(GetTagVotesReturn{.AllTags = {"Islands", "Small", "Fantasy"}}));
    Settle();
    EXPECT_EQ(Showing<ChangeStateScene>(), nullptr);
    Click(Shown<TagsDialog>().CancelBtn);

    // A map without territory names may be tested but not published.
    ChangeStateScene::Open(Stack(), Version(12, "2", MapState::Development, false), {});
    Settle();
    // The map's readiness is checked ahead of the checklist, so the alert appears at once. The
    // scene stays open behind it, which lets the same map go on to testing below.
    Click(Shown<ChangeStateScene>().PublicBtn);
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("This map isn't ready to be made public yet."));
    Click("Okay");
    Click(Shown<ChangeStateScene>().TestingBtn);
    // From development to testing there are no test games to lose, so the request is sent straight
    // from the click, with no warning to confirm.
    EXPECT_EQ(std::get<2>(Server.Take(Message::ChangeMapModeAsync).Arguments), MapState::Testing);
}

// A reviewer sends another designer's version back only with a note, and confirms it first.
TEST_F(MapScreens, AReviewsVotesCountThePlayersOwnOnceAndTheRatingDialogSendsOnlyAChange) {
    auto data = std::make_shared<MapFamilyExtended>();
    data->Map = std::make_shared<MapDetails>(Version(11, "1", MapState::Public));
    data->Family = Family(1, "Isles");
    // The creator must be someone other than the signed-in player 7, or the review would offer the
    // button for a response.
    data->Family.CreatedBy = Pid(3);
    // The 3 helpful votes already include the signed-in player's own, as the flag says, so
    // changing that vote has to move it and not add one.
    data->Reviews = {MapReviewInfo{.CurrentUserFoundHelpful = true,
                                   .NumHelpful = 3,
                                   .NumUnhelpful = 1,
                                   .Review = "Tight and quick.",
                                   .Reviewer = {.PlayerID = Pid(21)}}};
    data->YourRating = 4;
    Push<MapScene>(data);
    MapReview& review = *Shown<MapScene>().ReviewsContainer->GetAllInChildren<MapReview>().at(0);
    EXPECT_EQ(review.HelpfulStatusLabel->Text(), "3 players of 4 found this review helpful");
    EXPECT_FALSE(review.HelpfulBtn->IsInteractable());
    EXPECT_FALSE(review.RespondBtn->Owner().IsActiveSelf()) << "only the map's creator answers";
    Click(review.NotHelpfulBtn);
    auto vote = Server.Take(Message::FindReviewHelpfulAsync);
    EXPECT_EQ(std::get<3>(vote.Arguments), false);
    vote.Answer();
    Settle();
    // The vote moves from one side to the other: 3 and 1 become 2 and 2, so the total stays 4.
    // Counting it as a new vote would give 3 of 5.
    EXPECT_EQ(review.HelpfulStatusLabel->Text(), "2 players of 4 found this review helpful");
    EXPECT_TRUE(review.HelpfulBtn->IsInteractable());
    EXPECT_FALSE(review.NotHelpfulBtn->IsInteractable());

    // The server refuses a judgement of one's own review, so it is not offered.
    data->Reviews.push_back(MapReviewInfo{.Review = "Mine.", .Reviewer = {.PlayerID = Pid(7)}});
    Push<MapScene>(data);
    // The second review is by player 7. The first keeps its buttons, which shows that they are
    // hidden for each review by its author and not for the page as a whole.
    const auto reviews = Shown<MapScene>().ReviewsContainer->GetAllInChildren<MapReview>();
    ASSERT_EQ(reviews.size(), 2U);
    EXPECT_TRUE(reviews[0]->NotHelpfulBtn->Owner().IsActiveSelf());
    EXPECT_FALSE(reviews[1]->HelpfulBtn->Owner().IsActiveSelf());
    EXPECT_FALSE(reviews[1]->NotHelpfulBtn->Owner().IsActiveSelf());

    RateAndReviewMapDialog& dialog = Show<RateAndReviewMapDialog>(data);
    // The stars count from zero, so index 3 is the fourth star and equals the present rating of 4.
    // Index 1 below sends a rating of 2.
    Click(dialog.StarBtns[3]);
    EXPECT_THAT(Server.Pending(), testing::IsEmpty()) << "the rating it has already";
    Click(dialog.StarBtns[1]);
    auto rate = Server.Take(Message::RateMapAsync);
    EXPECT_EQ(std::get<2>(rate.Arguments), 2);
    rate.Answer();
    Settle();
    // The dialog writes the accepted rating into the shared data, where the map's page that was
    // given the same pointer can read it.
    EXPECT_EQ(data->YourRating, 2);
    Click(dialog.SubmitReview);
    EXPECT_EQ(AlertText(), "To leave a review, type your review in the box first.");
}

/// The map screens as a player on a desktop or on a phone works them.
struct MapScreensAtEachSize : MapScreens, testing::WithParamInterface<engine::ScreenInfo> {
    // The base constructor has signed the player in by now. The size is set before the test body
    // opens a scene, so layouts are built for it from the start.
    MapScreensAtEachSize() { Ui.Resize(GetParam()); }
};

TEST_P(MapScreensAtEachSize, SendingAVersionBackAsksForANoteAndAConfirmation) {
    // Player 8 takes the place of the fixture's player 7, who made the map. The administrator flag
    // together with the state RequestPublic makes the scene a review.
    SignInAs(8, "Rex").Flags.Enable(PlayerFlags::MapAdmin);
    MapDetails waiting = Version(11, "1", MapState::RequestPublic);
    int refreshed = 0;
    ChangeStateScene::Open(Stack(), waiting, [&] { ++refreshed; });
    Settle();
    ChangeStateScene& scene = Shown<ChangeStateScene>();
    // The rest depends on the review mode: for the designer the same development button changes
    // the state instead of opening the form for a note.
    ASSERT_TRUE(scene.Reviewing());
    Click(scene.DevelopmentBtn);
    SendMapBackScene& back = Shown<SendMapBackScene>();
    Click(back.SendBackBtn);
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("write a note"));
    Click("Okay");
    Fill(back.NoteBox, "  Name the bonuses  ");
    Click(back.SendBackBtn);
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("Send this version back"));
    Click("Cancel");
    EXPECT_THAT(Server.Pending(), testing::IsEmpty());
    // Cancelling the confirmation leaves the form and its note in place, so pressing the button
    // again asks the same question without typing anew.
    Click(back.SendBackBtn);
    Click("Send back");
    auto sent = Server.Take(Message::SendMapBackAsync);
    EXPECT_EQ(std::get<1>(sent.Arguments), MapIDType(11));
    // The note is trimmed before it is sent, so one made of spaces alone has no text left.
    EXPECT_EQ(std::get<2>(sent.Arguments), "Name the bonuses");
    sent.Answer();
    Settle();
    // The caller's callback runs once for the whole action, although two scenes close, the note
    // form and the state scene beneath it.
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(Showing<SendMapBackScene>(), nullptr);
    EXPECT_EQ(Showing<ChangeStateScene>(), nullptr);
}

// A version that the operator removed says so in its row and offers only its deletion; the note at the top of the
// family's page says why and what is left to do, at either size.
TEST_P(MapScreensAtEachSize, AVersionTheOperatorRemovedSaysWhyAndOffersOnlyItsDeletion) {
    MapFamily family = Family(1, "Isles");
    family.PendingRejection =
        "The server's operator removed the version \"b\" of this map from use: Its drawing spells an insult.";
    // A standing answer for whenever the page asks for the family, unlike Take, which answers one
    // request that is already waiting. The lambda holds its own copy of the family.
    Server.On(Message::GetMapFamilyAsync, [family](const auto&) { return std::optional(family); });
    MapFamilyScene::Open(Stack(), family, {});
    Server.Take(Message::GetMapsInFamilyAsync)
        .Answer(std::optional(std::vector{Version(11, "b", MapState::NonUsable), Version(12, "c", MapState::Testing)}));
    Settle();
    MapFamilyScene& scene = Shown<MapFamilyScene>();
    const std::vector<MapFamilyRow*> rows = scene.MapFamilyRows->GetAllInChildren<MapFamilyRow>();
    // Stops the test before rows are used by index. They are sorted by name, so the removed "b" is
    // row 0 and "c" is row 1.
    ASSERT_EQ(rows.size(), 2U);
    MapFamilyRow& removed = *rows.at(0);
    EXPECT_EQ(removed.StateLabel->PlainText(), "Removed by the operator");
    EXPECT_FALSE(removed.EditBtn->IsInteractable());
    EXPECT_FALSE(removed.ChangeModeBtn->IsInteractable());
    EXPECT_FALSE(removed.ChangeVersionBtn->IsInteractable());
    EXPECT_FALSE(removed.DuplicateBtn->IsInteractable());
    EXPECT_TRUE(removed.DeleteBtn->IsInteractable());
    EXPECT_TRUE(rows.at(1)->DuplicateBtn->IsInteractable()) << "the other versions are the designer's as before";
    EXPECT_TRUE(Ui.HasTextContaining("Its drawing spells an insult."));
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    // Pictures are written only if the environment variable names a folder. The width in the file
    // name keeps the desktop and the phone picture from overwriting each other.
    if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
        Ui.SaveScreenshot(std::filesystem::path(folder) /
                          fmt::format("map-family-removed-version-{}.png", GetParam().Size.x));
    }
}

// The note of a version sent back says that it was also e-mailed only where the server sends mail.
TEST_F(MapScreens, ASentBackNoteSaysItWasMailedOnlyWhereTheServerSendsMail) {
    for (const bool mails : {false, true}) {
        SCOPED_TRACE(mails);
        Deployment().ServerSendsMail = mails;
        // A shared pointer runs its deleter even when it holds null, which a unique pointer would
        // not. The global flag is therefore reset at the end of each round, also when the round
        // ends early, and does not reach other tests.
        const auto restore = std::shared_ptr<void>(nullptr, [](void*) { Deployment().ServerSendsMail = false; });
        MapFamily family = Family(1, "Isles");
        family.PendingRejection = "Name the bonuses";
        Server.On(Message::GetMapFamilyAsync, [family](const auto&) { return std::optional(family); });
        MapFamilyScene::Open(Stack(), family, {});
        Server.Take(Message::GetMapsInFamilyAsync)
            .Answer(std::optional(std::vector{Version(11, "b", MapState::Development)}));
        Settle();
        EXPECT_TRUE(Ui.HasTextContaining("Name the bonuses"));
        EXPECT_EQ(Ui.HasTextContaining("This information was also e-mailed to you"), mails);
        // The page is closed before the next round, or the search for its texts could still find
        // the note of this one.
        Stack().Pop();
        Settle();
    }
}

// The rating that the end of a game offers tells a map's designer that its players rate it, with no stars of her own
// to give; another player's map takes hers. Either way the dialog reads whole and leads on to the map's page.
TEST_P(MapScreensAtEachSize, ADesignerIsOfferedNoRatingOfHerOwnMap) {
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own);
        MapFamily family = Family(1, "Isles");
        // Player 7 is signed in, so the first round shows her own map and the second a map made by
        // player 21.
        family.CreatedBy = own ? Pid(7) : Pid(21);
        MapFamilyExtended data;
        data.Map = std::make_shared<MapDetails>(Version(11, "1", MapState::Public));
        data.Family = family;
        // Opened with an id alone, the dialog first fetches the map itself, unlike the earlier
        // test, which hands it the data.
        RateAndReviewMapDialog::Open(Stack(), family.ID);
        Server.Take(Message::GetMapFamilyExtendedAsync).Answer(std::optional(data));
        Settle();
        RateAndReviewMapDialog& dialog = Shown<RateAndReviewMapDialog>();
        EXPECT_EQ(Ui.HasTextContaining("You made \"Isles\": the players who play on it rate and review it."), own);
        // Asks whether the star is active in the hierarchy, because hiding a parent hides the star
        // while its own flag stays set.
        EXPECT_EQ(dialog.StarBtns[4]->Owner().IsActiveInHierarchy(), !own);
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
        if (!own) {
            Click(dialog.StarBtns[4]);
            auto rate = Server.Take(Message::RateMapAsync);
            // Index 4 is the fifth star, so the rating sent is 5.
            EXPECT_EQ(std::get<2>(rate.Arguments), 5);
            rate.Answer();
            Settle();
        }
        std::optional<MapFamilyIDType> page;
        // Filled anew in each round, because the lambda refers to that round's local variable,
        // which is gone when the round ends.
        Open::MapPage.Fill([&](StackRef, MapFamilyIDType id) { page = id; });
        Click(dialog.MapPageBtn);
        EXPECT_EQ(page, family.ID);
        // The dialog may stay open beneath the map's page. It is closed if so, which gives the
        // next round an empty start.
        if (RateAndReviewMapDialog* still = Showing<RateAndReviewMapDialog>()) {
            still->CloseDialog();
            Settle();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, MapScreensAtEachSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const testing::TestParamInfo<engine::ScreenInfo>& info) {
                             // Names each run after its shape: wider than high is "Desktop",
                             // anything else "Phone". The test library requires the names in a
                             // suite to differ, so the values must include at most one screen of
                             // each shape.
                             return info.param.Size.x > info.param.Size.y ? std::string("Desktop")
                                                                          : std::string("Phone");
                         });

TEST_F(MapScreens, TheCreatorAnswersAReviewAndAnEmptyAnswerRemovesIt) {
    auto data = std::make_shared<MapFamilyExtended>();
    data->Map = std::make_shared<MapDetails>(Version(11, "1", MapState::Public));
    data->Family = Family(1, "Isles");  // made by the player who is signed in
    data->Reviews = {MapReviewInfo{.Responder = MapReviewInfoPlayer{.PlayerID = Pid(7)},
                                   .ResponseOpt = "Thank you!",
                                   .Review = "Tight and quick.",
                                   .Reviewer = {.PlayerID = Pid(21)}}};
    Push<MapScene>(data);
    MapReview& review = *Shown<MapScene>().ReviewsContainer->GetAllInChildren<MapReview>().at(0);
    ASSERT_TRUE(review.RespondBtn->Owner().IsActiveSelf());
    EXPECT_TRUE(review.ResponseContainer->IsActiveSelf());
    Click(review.RespondBtn);
    RespondToMapReviewScene& respond = Shown<RespondToMapReviewScene>();
    // An existing answer is filled in, so the creator edits it and does not start from nothing.
    EXPECT_EQ(respond.Response->Text(), "Thank you!");

    Fill(respond.Response, "   ");
    Click(respond.Submit);
    auto answer = Server.Take(Message::RespondToMapReviewAsync);
    // The answer is addressed by the reviewer's id, 21, and not by that of the creator who writes
    // it.
    EXPECT_EQ(std::get<2>(answer.Arguments), Pid(21));
    // Spaces alone are sent as no value at all instead of an empty text, and that is how the
    // answer is removed.
    EXPECT_EQ(std::get<3>(answer.Arguments), std::nullopt);
    answer.Answer();
    Settle();
    EXPECT_EQ(Showing<RespondToMapReviewScene>(), nullptr);
    // The review object from before the request is updated in place; the page is not opened again.
    EXPECT_FALSE(review.ResponseContainer->IsActiveSelf());
}

TEST_F(MapScreens, AFamilyIsDeletedOnlyWithoutVersionsAndOneAlreadyGoneCountsAsDeleted) {
    int refreshed = 0;
    MapFamilyScene::Open(Stack(), Family(1, "Isles"), [&refreshed] { ++refreshed; });
    Server.Take(Message::GetMapsInFamilyAsync).Answer(std::optional(std::vector{Version(11, "1", MapState::Testing)}));
    Settle();
    // With a version left, the button explains the refusal at once. The question whether to delete
    // comes only when the list is empty.
    Click(Shown<MapFamilyScene>().DeleteBtn);
    EXPECT_EQ(AlertText(), "The map can only be deleted after all the versions are deleted.");
    Click("Okay");

    Click(Shown<MapFamilyScene>().RefreshBtn);
    Server.Take(Message::GetMapsInFamilyAsync).Answer(std::optional(std::vector<MapDetails>()));
    Settle();
    EXPECT_TRUE(Ui.Has("NoneLabel"));
    Click(Shown<MapFamilyScene>().DeleteBtn);
    Click("Yes - delete it");
    // The server no longer knows the family, which is the result the player wanted. So the page
    // closes and the callback runs as after a deletion, with a message that says why.
    Server.Take(Message::DeleteMapFamilyAsync).Fail(ErrorTypes::MapFamilyKeyNotFound);
    Settle();
    EXPECT_EQ(AlertText(), "This map has already been deleted.");
    Click("Okay");
    EXPECT_EQ(Showing<MapFamilyScene>(), nullptr);
    EXPECT_EQ(refreshed, 1) << "my maps drops the family";
}

TEST_F(MapScreens, APreviewShowsTheGamesBonusValuesAndLightsAScenariosTerritoriesAlone) {
    test::InstallPackagedMaps();
    // Works on its own copy of the packaged map, since the state and the distribution modes are
    // changed below.
    auto map = std::make_shared<MapDetails>(
        *test::PackagedMap(BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template().MapID));
    map->StateForClient = MapState::Development;
    std::vector<TerritoryIDType> territories;
    // Collects the ids in the map's own order; the first three are divided between the two
    // scenarios, so the map must have at least that many.
    for (const TerritoryIDType id : Keys(map->Territories)) {
        territories.push_back(id);
    }
    ScenarioDistribution scenarios{.Names = {{std::uint16_t(1), "West"}, {std::uint16_t(2), "East"}}};
    // One territory goes to scenario 1 and two to scenario 2, so the number of lit territories
    // alone already tells the two apart.
    scenarios.Territories = {{territories[0], 1}, {territories[1], 2}, {territories[2], 2}};
    map->DistributionModes.insert(
        {DistributionIDType(5), {.ID = DistributionIDType(5), .Name = "Teams", .Kind = scenarios}});
    const BonusDetails& first = *Values(map->Bonuses).begin();
    // The caller supplies the text for each bonus. A fixed "7" makes the game's value recognisable
    // beside the amount stored in the map, which the inspector shows.
    MapPreview::Open(Stack(), map, [](const BonusDetails&) { return std::string("7"); });
    // The preview need not be on screen as soon as Open returns, so the test waits for it before
    // taking a reference.
    Ui.WaitUntil([&] { return Showing<MapPreview>() != nullptr; });
    Settle();
    MapPreview& preview = Shown<MapPreview>();

    EXPECT_THAT(Tracked, Contains(fmt::format("MapPreview map={}", map->ID)));
    EXPECT_FALSE(preview.MapPageBtn->Owner().IsActiveSelf()) << "a map in development has no page";
    EXPECT_TRUE(Ui.HasTextContaining(first.Name + "\n7 armies per turn"));
    EXPECT_EQ(preview.BonusText(first.ID), MapTexts::ArmiesPerTurn(std::to_string(first.Amount)))
        << "the inspector tells the map's own amount";
    EXPECT_TRUE(Ui.Has("DistMode_5_1"));
    // The buttons are named after the mode's id and the scenario's number, so this one is "East"
    // in mode 5.
    Click("DistMode_5_2");
    EXPECT_THAT(preview.Colored(), ElementsAre(territories[1], territories[2]));
    Click("DistMode_5_1");
    // Choosing another scenario replaces the lit territories: the two of "East" are gone and the
    // single one of "West" remains.
    EXPECT_THAT(preview.Colored(), ElementsAre(territories[0]));
    preview.UnhandledClick();
    EXPECT_TRUE(preview.Colored().empty());
}

// A territory tapped in the preview opens the inspector over the map, beside the panel or above it on a phone, and
// the panel's lists, toggle and buttons stay in reach while it is open.
TEST_P(MapScreensAtEachSize, APreviewsInspectorLeavesThePanelInReach) {
    test::InstallPackagedMaps();
    auto map = std::make_shared<MapDetails>(
        *test::PackagedMap(BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template().MapID));
    // A public version has a page, so the button that the test presses at the end is shown; for a
    // map in development it is hidden.
    map->StateForClient = MapState::Public;
    MapPreview::Open(Stack(), map, [](const BonusDetails& bonus) { return std::to_string(bonus.Amount); });
    Ui.WaitUntil([&] { return Showing<MapPreview>() != nullptr; });
    Settle();
    MapPreview& preview = Shown<MapPreview>();

    std::optional<engine::Vector2> inSight;
    // Looks for a territory whose point on the screen really belongs to the map. A point can be
    // missing, or lie under the panel, where a click would reach the panel instead; the hit test
    // accepts only the map's own area.
    for (const TerritoryIDType id : Keys(map->Territories)) {
        const std::optional<engine::Vector2> point = preview.Map().ScreenPointOf(id);
        const engine::Object* hit = point ? engine::HitTest(*point) : nullptr;
        if (hit && hit->Name() == "MapArea") {
            inSight = point;
            break;
        }
    }
    // The point is dereferenced next, so a map with no territory in sight has to end the test
    // here.
    ASSERT_TRUE(inSight.has_value());
    Ui.ClickAt(*inSight);
    Settle();
    ASSERT_TRUE(Ui.Has("MapInspectorOverlay"));
    EXPECT_EQ(preview.Colored().size(), 1u);
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());

    // Pressed while the inspector is open: an overlay that covered the panel would take this click
    // and the ones below.
    Click(preview.ShowExampleArmyNumbersToggle);
    EXPECT_TRUE(preview.ShowExampleArmyNumbersToggle->IsOn());
    const BonusDetails& first = *Values(map->Bonuses).begin();
    Click(fmt::format("Bonus_{}", first.ID));
    // The bonus replaces the single territory that was lit by the tap, so the count is that of the
    // bonus alone.
    EXPECT_EQ(preview.Colored().size(), first.Territories.size());
    std::optional<MapFamilyIDType> page;
    Open::MapPage.Fill([&](StackRef, MapFamilyIDType id) { page = id; });
    Click(preview.MapPageBtn);
    EXPECT_EQ(page, map->FamilyID);
}

}  // namespace
}  // namespace quorvel
