#include <gtest/gtest.h>

#include "client/live/live_screen.hpp"
#include "client/live/map/live_map.hpp"
#include "client/screens/levels/single_player_tab.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "engine/controls/scroll_view.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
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

struct PathLevel : test::OnlineFixture {};

// Past the campaign, the path's stations are levels that the server keeps: a click fetches the level and opens it.
TEST_F(PathLevel, OpensFromItsStationWithTheLevelThatTheServerKeeps) {
    test::TestApp& game = Start();
    SPEManager::PathSPEData(game.Stack(), [](SPEData& data) {
        data.GetOrCreateLevelResults(BuiltInTemplate::Boss4).Skipped = true;
        LocalResultsVM::Save(data);
    });
    SinglePlayerTab& path = game.Shown<SinglePlayerTab>();
    path.CheckAddNonBuiltInLevels();
    path.Refresh();
    Await();
    const TemplateIDType farLand(1'230'996);
    LevelOnPath* station = nullptr;
    for (const auto& each : game.Showing<MainMenuScene>()->SinglePlayerContents->Stations()) {
        if (each->LevelID() == farLand) {
            station = &*each;
        }
    }
    ASSERT_NE(station, nullptr);
    Click(*station);
    game.Ui.WaitUntil([&] { return game.Showing<Live>() && game.Showing<Live>()->IsLoaded(); },
                      TimeSpan::FromSeconds(30));
    const GameSettings& settings = game.Showing<Live>()->VM()->Links.GameDetails().LinkedSettings();
    EXPECT_EQ(settings.MapID, MapIDType(66691));
    EXPECT_EQ(settings.TemplateIDUsed, farLand);
}

// Every station past the campaign opens its level from the server, on its own map, drawn.
TEST_F(PathLevel, EveryStationOfTheServersLevelsOpensItsLevelOnItsMap) {
    test::TestApp& game = Start();
    // Skipped, every level of the path is open to a click.
    SPEManager::PathSPEData(game.Stack(), [](SPEData& data) {
        for (const LazyLoadGameTemplate& level : BuiltInTemplate::PathLevel::All()) {
            data.GetOrCreateLevelResults(level.ID).Skipped = true;
        }
        data.GetOrCreateLevelResults(BuiltInTemplate::Boss4).Skipped = true;
        LocalResultsVM::Save(data);
    });
    SinglePlayerTab& path = game.Shown<SinglePlayerTab>();
    path.CheckAddNonBuiltInLevels();
    path.Refresh();
    Await();

    int opened = 0;
    for (const LazyLoadGameTemplate& level : BuiltInTemplate::PathLevel::All()) {
        SCOPED_TRACE(level.TemplateName);
        const GameTemplate& expected = level.Template();
        SinglePlayerTab& tab = *game.Showing<MainMenuScene>()->SinglePlayerContents;
        LevelOnPath* station = nullptr;
        for (const auto& each : tab.Stations()) {
            if (each->LevelID() == level.ID) {
                station = &*each;
            }
        }
        ASSERT_NE(station, nullptr);
        // Scrolled to, as a player drags the path to it.
        tab.ScrollView->ScrollIntoView(station->Owner());
        Click(*station);
        game.Ui.WaitUntil([&] { return game.Showing<Live>() && game.Showing<Live>()->IsLoaded(); },
                          TimeSpan::FromSeconds(30));
        Live& live = *game.Showing<Live>();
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
