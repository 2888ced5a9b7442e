#include <gtest/gtest.h>

#include "client/screens/common/map_rating.hpp"
#include "client/screens/create/maps/map_browser_scene.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/toggle.hpp"
#include "shared/protocol/requests/map_requests.hpp"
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
    EXPECT_EQ(Names(browser), (std::vector<std::string>{"Earth", "Archipelago", "Great Lakes"}));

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
    Click(Ui.Find("MapBrowserMap").GetAllInChildren<engine::Button>().back()->Owner());
    EXPECT_EQ(Selected, (std::vector<MapIDType>{MapIDType(1)}));
    EXPECT_EQ(Showing<MapBrowserScene>(), nullptr);
}

}  // namespace
}  // namespace quorvel
