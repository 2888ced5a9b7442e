/*
 * Drives one map through its life by clicks on the client's screens: refused uploads, a good
 * upload, a request to go public, then a second player's rating, review and favourite. The screens
 * are checked by the text and scenes they show, while the fixture's two helpers go round them, one
 * saving a design by request and the other reading the server's database. The stages run in order
 * on one server, each relying on what the last one left there.
 */
#include <fstream>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/platform/openers/maps.hpp"
#include "client/platform/services/file_picker.hpp"
#include "client/screens/maps/change_state_scene.hpp"
#include "client/screens/maps/map_design_scene.hpp"
#include "client/screens/maps/map_family_scene.hpp"
#include "client/screens/maps/map_scene.hpp"
#include "client/ui/dialogs/tags_dialog.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/toggle.hpp"
#include "server/game_server.hpp"
#include "server/maps/map_store.hpp"
#include "server/net/server_core.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/requests/map_design_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/maps/designed_maps.hpp"
#include "tests/support/paths.hpp"

namespace quorvel {
namespace {

constexpr const char* kMapPagesPassword = "Map-Password-5521";
struct MapPagesJourney : test::OnlineFixture {
    /// What the designer saves of the drawing.
    void DesignAsTheDesignerWould(const MapDetails& uploaded) {
        // The request carries the current sign-in, so this must run while the map's designer is
        // signed in. A refused save throws here and ends the test, rather than failing later at a
        // screen that expects a ready version.
        Ask(Message::UpdateMapDetailsAsync, SignIn::AuthOpt(), test::DesignedDozenIslands(uploaded),
            std::optional<MapDesignMetadata>())
            .ThrowIfError();
    }
    // Reads the stored versions inside a database transaction, so a check on them does not depend
    // on what a screen has loaded.
    std::vector<MapDetails> VersionsOnTheServer(MapFamilyIDType family) {
        return Server->Core().Db.Read([&](server::Transaction& db) { return server::DesignedMaps(db).MapsIn(family); });
    }
};

TEST_F(MapPagesJourney, AMapIsUploadedPublishedFoundReviewedRatedAndFavouritedByClicks) {
    Start();
    SignUp("Ada Maps", "ada@maps.example", kMapPagesPassword);
    Click("AccountBtn");
    Click("Map development");
    ASSERT_EQ(Game().SceneName(), "My maps");
    EXPECT_TRUE(Game().Ui.Has("NoneLabel"));
    Look("my-maps-empty");

    // Uploads beyond the limits, or that are no drawing, are refused with their reasons.
    PickFile("huge.svg", "<svg>" + std::string(3'000'001 - 11, ' ') + "</svg>");
    // The opening and closing tags take 11 characters, so the padding of 3,000,001 - 11 spaces
    // makes the file exactly 3,000,001 bytes. This refusal comes straight after the click, before
    // any name is asked for; the next two files are refused only after Save.
    Click("Add new map");
    Dismiss("This SVG is 3,000,001 bytes long.");
    PickFile("broken.svg", "<svg><path id=\"Territory_1\"");
    Click("Add new map");
    Game().Fill(Game().Shown<MapFamilyNameDescriptionScene>().NameBox, "Broken");
    Click("Save");
    Await();
    Dismiss("It does not appear to be a SVG file or it is corrupt.");
    PickFile("wide.svg", R"(<svg width="4000" height="100"/>)");
    Click("Add new map");
    Game().Fill(Game().Shown<MapFamilyNameDescriptionScene>().NameBox, "Wide");
    Click("Save");
    Await();
    Dismiss("The maximum size is 3500 wide and 2500 high.");
    // The list is still empty, so none of the three refused files left a map behind.
    EXPECT_TRUE(Game().Ui.Has("NoneLabel"));

    PickFile("islands.svg", test::DozenIslands());
    Click("Add new map");
    Look("new-map");
    Game().Fill(Game().Shown<MapFamilyNameDescriptionScene>().NameBox, "Dozen Isles");
    Game().Fill(Game().Shown<MapFamilyNameDescriptionScene>().DescBox, "Twelve islands in a ring.");
    Click("Save");
    Await();
    ASSERT_FALSE(Game().Ui.Has("NoneLabel"));
    EXPECT_TRUE(Game().Ui.HasTextContaining("Dozen Isles"));
    Look("my-maps");

    // Its family and its one version, in development.
    Click("Open");
    ASSERT_EQ(Game().SceneName(), "Map versions");
    MapFamilyScene& family = Game().Shown<MapFamilyScene>();
    // The ID is copied out of the scene because it is needed again after Ada's screens are gone,
    // when Bob opens the map.
    const MapFamilyIDType familyID = family.Family().ID;
    std::vector<MapDetails> versions = VersionsOnTheServer(familyID);
    ASSERT_EQ(versions.size(), 1U);
    EXPECT_EQ(versions[0].Territories.size(), static_cast<std::size_t>(test::kDozenIslands));
    EXPECT_TRUE(Game().Ui.HasTextContaining("Development"));
    Look("family");

    // Unready, the version cannot go public; the designer's save makes it ready.
    Click("Change state");
    Dismiss("Map mode cannot be changed because of one or more issues.");
    DesignAsTheDesignerWould(versions[0]);
    // The design was saved by a request and not through this page, so the page is refreshed before
    // the state is tried again.
    Click("refresh");
    Await();
    Click("Change state");
    ASSERT_EQ(Game().SceneName(), "Change state");
    Look("change-state");
    Click(Game().Shown<ChangeStateScene>().PublicBtn);
    ASSERT_EQ(Game().SceneName(), "Go public");
    auto& checklist = Game().Shown<GoPublicChecklistScene>();
    // Three of the four items are ticked first, so that Submit is seen to refuse an incomplete
    // list; the fourth then lets it through.
    Click(checklist.BonusLinksToggle);
    Click(checklist.NonTouchToggle);
    Click(checklist.TestedToggle);
    Click("Submit");
    Dismiss("You must complete all items to proceed");
    Click(checklist.TerritoriesBigEnoughToggle);
    Look("go-public-checklist");
    Click("Submit");
    Await();
    ASSERT_NE(Game().Showing<TagsDialog>(), nullptr) << "a first publication asks for tags";
    Look("tags");
    Click(Game().Shown<TagsDialog>().CancelBtn);
    // Cancelling the tags does not withdraw the request: the version is already waiting to go
    // public.
    EXPECT_EQ(VersionsOnTheServer(familyID).at(0).StateForClient, MapState::RequestPublic);
    EXPECT_TRUE(Game().Ui.HasTextContaining("Pending Public"));
    BackToMenu();

    // Another player finds its page, as a link to it opens it, and reviews, rates and favourites it.
    Start();
    SignUp("Bob Maps", "bob@maps.example", kMapPagesPassword);
    // The page is opened by the family's ID alone, with no list or search on the way.
    Open::MapPage(Game().Stack(), familyID);
    Await();
    ASSERT_EQ(Game().SceneName(), "Map: Dozen Isles");
    EXPECT_TRUE(Game().Ui.HasTextContaining("12 territories, 1 bonus, 0 distribution modes"));
    EXPECT_TRUE(Game().Ui.HasTextContaining("Rated TBD (0 ratings)"));
    Look("page");
    // The server paints no picture of an uploaded map, so the page draws one from the map's drawing.
    EXPECT_NE(Game().Shown<MapScene>().MapThumbnail->Sprite().Source, nullptr);
    Click("+ Favorite");
    Await();
    EXPECT_TRUE(Game().Ui.HasTextContaining("- Favorite"));

    Open::RateMap(Game().Stack(), familyID);
    Await();
    auto& rating = Game().Shown<RateAndReviewMapDialog>();
    // The buttons count from zero, so index 3 is the fourth star, which the page later shows as 4
    // / 5.
    Click(rating.StarBtns[3]);
    Await();
    Game().Fill(rating.ReviewBox, "  Tight and quick; the ring makes every turn count.  ");
    Click("Submit review");
    Await();
    Dismiss("Thank you for your review!");
    Look("rate");
    Click("Close");

    // Opened again, the page shows what Bob gave it.
    Back();
    // The page is opened afresh, so the rating, review and favourite must come from what was kept,
    // not from the dialog just closed.
    Open::MapPage(Game().Stack(), familyID);
    Await();
    EXPECT_TRUE(Game().Ui.HasTextContaining("Rated 4 / 5 (1 rating)"));
    EXPECT_TRUE(Game().Ui.HasTextContaining("Tight and quick; the ring makes every turn count."));
    EXPECT_TRUE(Game().Ui.HasTextContaining("- Favorite"));
    EXPECT_FALSE(Game().Ui.Has("Respond")) << "only the map's creator answers";
}

}  // namespace
}  // namespace quorvel
