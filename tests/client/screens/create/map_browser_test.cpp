/*
 * Opens the map browser on lists that the fake server answers with, then checks its order, search,
 * rating filter, paging and selection. The fixture's Open answers the request that opening causes,
 * and Selected collects the ids that the browser hands to its callback. Tests read either the list
 * that the browser says it shows or the texts on the screen. The paging test runs once for a
 * desktop and once for a phone.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "client/screens/common/map_rating.hpp"
#include "client/screens/create/maps/map_browser_scene.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/toggle.hpp"
#include "shared/protocol/requests/map_requests.hpp"
#include "shared/viewmodels/caches/maps_cache.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

MapInfo Map(int id, std::string name, double average, std::uint8_t mine = 0) {
    MapInfo map;
    map.MapID = MapIDType(id);
    map.Name = std::move(name);
    map.CreatorName = "Mira";
    map.AverageRating = average;
    map.MyRating = mine;
    map.State = MapState::Public;
    return map;
}

struct MapBrowser : testing::Test, test::TestClient {
    std::vector<MapIDType> Selected;

    MapBrowserScene& Open(std::vector<MapInfo> maps) {
        MapBrowserScene::Open(Stack(), [this](MapIDType id) { Selected.push_back(id); });
        // Opening causes this request. It has to be answered and settled before the scene is
        // looked up, because the result of Showing is dereferenced unchecked.
        Server.Take(Message::GetMapsAsync).Answer(std::optional(std::move(maps)));
        Settle();
        return *Showing<MapBrowserScene>();
    }

    static std::vector<std::string> Names(const MapBrowserScene& browser) {
        std::vector<std::string> names;
        for (const MapInfo& map : browser.Shown()) {
            names.push_back(map.Name);
        }
        return names;
    }
};

TEST_F(MapBrowser, TheHeaderCountsWhatIsShownOfAllAndTheSearchFollowsTheNameInAnyCase) {
    auto& browser = Open({Map(1, "Earth", 4.5), Map(2, "Great Lakes", 3.9), Map(3, "Archipelago", 4.1)});
    EXPECT_EQ(browser.Header->Text(), "Pick the map you want to use for your game. Showing 3 maps");
    // The default order is by average rating, best first: 4.5, 4.1, 3.9, whatever the order of the
    // answer.
    EXPECT_EQ(Names(browser), (std::vector<std::string>{"Earth", "Archipelago", "Great Lakes"}));

    // The blanks around the text are ignored and a match may lie inside a name: "ar" is found in
    // "Earth" and, in another case, in "Archipelago". The list follows after a pause in typing,
    // which the 400 outlasts.
    Fill(browser.SearchBox, " ar ");
    Advance(400);
    EXPECT_EQ(Names(browser), (std::vector<std::string>{"Earth", "Archipelago"}));
    EXPECT_EQ(browser.Header->Text(), "Pick the map you want to use for your game. Showing 2 of 3 maps");

    // The pause is measured on a clock that setting the device's back does not stop.
    Fill(browser.SearchBox, "lakes");
    Ui.SetWallClock(TimeZk::UtcNow() - TimeSpan::FromHours(1));
    Advance(400);
    EXPECT_EQ(Names(browser), (std::vector<std::string>{"Great Lakes"}));
}

TEST_F(MapBrowser, HidingPoorlyRatedMapsKeepsTheUnratedAndTheWellRated) {
    // The averages are all 4, so the player's own rating must decide: 1 and 2 are hidden, 3 stays,
    // and so does 0, which stands for unrated.
    auto& browser = Open({Map(1, "One", 4, 1), Map(2, "Two", 4, 2), Map(3, "Three", 4, 3), Map(4, "None", 4)});
    Click(browser.HidePoorlyRatedMapsToggle);
    EXPECT_EQ(Names(browser).size(), 2u);
    for (const MapInfo& map : browser.Shown()) {
        EXPECT_TRUE(map.MyRating == 0 || map.MyRating > 2) << map.Name;
    }
}

TEST_F(MapBrowser, ARowShowsTheRatingsAndSelectingClosesTheBrowser) {
    Open({Map(1, "Earth", 4.25, 5), Map(2, "Moon", 3)});
    EXPECT_TRUE(Ui.HasTextContaining(MapRatingText(4.25) + "  (yours: 5)"));
    EXPECT_FALSE(Ui.HasTextContaining(MapRatingText(3) + "  ("));
    // Earth's row leads, with 4.25 over 3, so the id reported is 1.
    Click(Ui.Find("MapBrowserMap").GetAllInChildren<engine::Button>().back()->Owner());
    EXPECT_EQ(Selected, (std::vector<MapIDType>{MapIDType(1)}));
    EXPECT_EQ(Showing<MapBrowserScene>(), nullptr);
}

struct MapBrowserAtEachSize : MapBrowser, testing::WithParamInterface<engine::ScreenInfo> {
    // Runs after the fixture's bases are built and before a test opens the browser, so the scene
    // is laid out at this size from the start.
    MapBrowserAtEachSize() { Ui.Resize(GetParam()); }
};

TEST_P(MapBrowserAtEachSize, FiftyMapsToAPageUnderTheFooterOfEveryListAndASortStartsAgainAtTheFirst) {
    std::vector<MapInfo> maps;
    for (int i = 1; i <= 120; ++i) {
        // Averages rise with the number, from 0.025 to 3. Best first therefore runs backwards: 120
        // to 71 on page one, 70 to 21 on page two, 20 to 1 on page three.
        maps.push_back(Map(i, fmt::format("Map {:03}", i), i / 40.0));
    }
    auto& browser = Open(maps);
    const auto rows = [&] { return browser.MapsContainer->ChildCount(); };
    const auto footer = [&](std::string_view reads) { return Ui.HasTextContaining(reads); };
    EXPECT_TRUE(footer("Maps 1 - 50 of 120"));
    EXPECT_EQ(rows(), 50);

    Click("3");
    EXPECT_TRUE(footer("Maps 101 - 120 of 120"));
    EXPECT_EQ(rows(), 20);
    EXPECT_TRUE(Ui.HasTextContaining("Map 020")) << "the best rated come first";

    // A list that the cache let go is fetched again, and the page that was asked for is the one shown.
    MapsCacheManager::ClearCache();
    Click("2");
    Server.Take(Message::GetMapsAsync).Answer(std::optional(maps));
    Settle();
    EXPECT_TRUE(footer("Maps 51 - 100 of 120"));
    EXPECT_TRUE(Ui.HasTextContaining("Map 070"));

    Click(browser.SortBtn);
    Click("Alphabetical");
    EXPECT_TRUE(footer("Maps 1 - 50 of 120"));
    EXPECT_TRUE(Ui.HasTextContaining("Map 001"));

    // Matches "Map 001" to "Map 009", so nine maps remain on one page.
    Fill(browser.SearchBox, "map 00");
    Advance(400);
    EXPECT_TRUE(footer("Maps 1 - 9 of 9")) << "a single page keeps its footer";
    EXPECT_TRUE(Ui.LayoutProblems().empty()) << testing::PrintToString(Ui.LayoutProblems());
}

INSTANTIATE_TEST_SUITE_P(Sizes, MapBrowserAtEachSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         test::ScreenSizeName());

}  // namespace
}  // namespace quorvel
