#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "client/live/live_screen.hpp"
#include "client/live/map/live_map.hpp"
#include "client/screens/levels/single_player_tab.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/shell/links/parse_url.hpp"
#include "engine/controls/scroll_view.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/levels/level_results.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/singleplayer/level_results.hpp"
#include "shared/viewmodels/singleplayer/local_results_vm.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

struct PathLevel : test::OnlineFixture {
    /// A device that has skipped these levels, showing the path with the server's levels on it.
    test::TestApp& StartOnThePath(const std::vector<TemplateIDType>& skipped) {
        test::TestApp& game = Start();
        SPEManager::PathSPEData(game.Stack(), [&](SPEData& data) {
            for (const TemplateIDType level : skipped) {
                data.GetOrCreateLevelResults(level).Skipped = true;
            }
            LocalResultsVM::Save(data);
        });
        SinglePlayerTab& path = game.Shown<SinglePlayerTab>();
        path.CheckAddNonBuiltInLevels();
        path.Refresh();
        Await();
        return game;
    }
    /// The game that a click on a station opens, once it is loaded.
    Live& OpenedLevel() {
        Game().Ui.WaitUntil([&] { return Game().Showing<Live>() && Game().Showing<Live>()->IsLoaded(); },
                            TimeSpan::FromSeconds(30));
        return *Game().Showing<Live>();
    }
    /// The level's station on the path that the main menu shows.
    LevelOnPath& StationOf(TemplateIDType level) {
        for (const auto& each : Game().Showing<MainMenuScene>()->SinglePlayerContents->Stations()) {
            if (each->LevelID() == level) {
                return *each;
            }
        }
        throw std::runtime_error("The path has no station of that level");
    }
};

// Past the campaign, the path's stations are levels that the server keeps: a click fetches the level and opens it.
TEST_F(PathLevel, OpensFromItsStationWithTheLevelThatTheServerKeeps) {
    StartOnThePath({BuiltInTemplate::Boss4});
    const TemplateIDType farLand(1'230'996);
    Click(StationOf(farLand));
    const GameSettings& settings = OpenedLevel().VM()->Links.GameDetails().LinkedSettings();
    EXPECT_EQ(settings.MapID, MapIDType(66691));
    EXPECT_EQ(settings.TemplateIDUsed, farLand);
}

// A link to a level of the path that the path still shows locked says so, rather than open it; once the path opens
// it, the same link plays it.
TEST_F(PathLevel, OpensFromALinkOnlyOnceThePathHasOpenedIt) {
    test::TestApp& game = StartOnThePath({});
    const TemplateIDType farLand(1'230'996);
    ASSERT_FALSE(StationOf(farLand).IsUnlocked()) << "the path shows it locked";
    SendrakSceneController::OnDeepLink("quorvel://level?id=1230996");
    Await();
    EXPECT_EQ(game.AlertText(), "This level is still locked. Win the level before it on the path to unlock it.");
    EXPECT_EQ(game.Showing<Live>(), nullptr);
    Dismiss("This level is still locked");

    StartOnThePath({BuiltInTemplate::Boss4});
    ASSERT_TRUE(StationOf(farLand).IsUnlocked());
    SendrakSceneController::OnDeepLink("quorvel://level?id=1230996");
    EXPECT_EQ(OpenedLevel().VM()->Links.GameDetails().LinkedSettings().TemplateIDUsed, farLand);
}

// Every station past the campaign opens its level from the server, on its own map, drawn.
TEST_F(PathLevel, EveryStationOfTheServersLevelsOpensItsLevelOnItsMap) {
    // Skipped, every level of the path is open to a click.
    std::vector<TemplateIDType> skipped{BuiltInTemplate::Boss4};
    for (const LazyLoadGameTemplate& level : BuiltInTemplate::PathLevel::All()) {
        skipped.push_back(level.ID);
    }
    test::TestApp& game = StartOnThePath(skipped);

    int opened = 0;
    for (const LazyLoadGameTemplate& level : BuiltInTemplate::PathLevel::All()) {
        SCOPED_TRACE(level.TemplateName);
        const GameTemplate& expected = level.Template();
        LevelOnPath& station = StationOf(level.ID);
        // Scrolled to, as a player drags the path to it.
        game.Showing<MainMenuScene>()->SinglePlayerContents->ScrollView->ScrollIntoView(station.Owner());
        Click(station);
        Live& live = OpenedLevel();
        const GameSettings& settings = live.VM()->Links.GameDetails().LinkedSettings();
        EXPECT_EQ(settings.TemplateIDUsed, level.ID);
        EXPECT_EQ(settings.MapID, expected.MapID);
        const MapRenderVM& drawn = live.Map().VM();
        ASSERT_TRUE(drawn.IsLoaded());
        EXPECT_EQ(drawn.MapData().ID, expected.MapID);
        EXPECT_EQ(drawn.Territories().size(), drawn.MapData().Territories.size()) << "every territory is drawn";
        BackToMenu();
        ++opened;
    }
    EXPECT_EQ(opened, 121);
}

}  // namespace
}  // namespace quorvel
