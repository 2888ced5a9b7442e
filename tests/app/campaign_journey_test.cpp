
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "client/live/live_screen.hpp"
#include "client/live/map/live_map.hpp"
#include "client/live/panels/status_bar.hpp"
#include "client/screens/levels/single_player_tab.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "engine/canvas/canvas_passes.hpp"
#include "engine/controls/button.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/singleplayer/level_results.hpp"
#include "shared/viewmodels/singleplayer/local_results_vm.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// A new player's first session, by clicks alone: a level opened from the path, left in the middle, and resumed after
/// the game starts again, or started afresh.
struct TheCampaign : testing::Test, test::TestApp {
    /// The bots' choices and the dice, the same in every run.
    const ScopedRandomSeed Seed{1};

    Live& Screen() const { return *Showing<Live>(); }
    LiveVM& VM() const { return *Screen().VM(); }
    const GameStanding& Standing() const { return VM().Links.LatestStanding(); }
    const MapDetails& Map() const { return *VM().Links.Map; }

    LevelOnPath& Station(TemplateIDType level) {
        for (const auto& station : Showing<MainMenuScene>()->SinglePlayerContents->Stations()) {
            if (station->LevelID() == level) {
                return *station;
            }
        }
        throw std::runtime_error("No such station");
    }

    /// Opens the level from its station and goes past the balloon that it opens with.
    void OpenFromThePath(TemplateIDType level) {
        Click(Station(level));
        if (Ui.Has("Do you want to resume your previous game?")) {
            Click("No, start a new game");
        }
        WaitForTheLevel();
        if (VM().BalloonsActive()) {
            Ui.WaitUntil([this] { return Ui.Has("Play"); });
            Click("Play");
            Ui.WaitUntil([this] { return !VM().BalloonsActive(); });
            Settle();
        }
    }

    void WaitForTheLevel() {
        Ui.WaitUntil([this] { return Showing<Live>() && Showing<Live>()->IsLoaded(); }, TimeSpan::FromSeconds(20));
        Settle();
    }

    /// Where the territory shows, once the camera has brought it out from under the panels.
    void ClickOn(TerritoryIDType id) {
        Settle();
        const Vector2 point = Screen().Map().ScreenPointOf(id).value();
        const Object* hit = HitTest(point);
        if (!hit || hit->Name() != "MapArea") {
            const PointVM middle = VM().MapRender.MiddlePointOf(id);
            bool arrived = false;
            VM().MapRender.AnimateTo({middle.X - 50, middle.Y - 50, middle.X + 50, middle.Y + 50},
                                     [&arrived] { arrived = true; });
            Ui.WaitUntil([&arrived] { return arrived; });
        }
        Ui.ClickAt(Screen().Map().ScreenPointOf(id).value());
        Settle();
    }

    bool Ours(TerritoryIDType id) const {
        return Standing().Territories.at(id).OwnerPlayerID == VM().Links.RequireUs().ID();
    }
    int Income() const { return VM().Links.RequireUs().Income(0, Standing()).Total(); }

    /// Every army onto one of the player's territories, and the turn committed and played out.
    void DeployAndCommit() {
        TerritoryIDType ours{};
        for (const TerritoryIDType id : Keys(Standing().Territories)) {
            if (Ours(id)) {
                ours = id;
                break;
            }
        }
        Click("Deploy");
        const std::string allPlaced = fmt::format("{0} / {0} armies deployed", Income());
        for (int clicks = 0; !Ui.HasTextContaining(allPlaced) && clicks < 4 * Income(); ++clicks) {
            ClickOn(ours);
        }
        Click(Screen().CurrentStatus->CommitBtn);
        Click("Yes, I don't need to attack this turn");
        Ui.WaitUntil([this] { return VM().IsIn(LiveStateKind::WatchingLatestTurn); });
        Ui.WaitUntil([this] { return VM().IsIn(LiveStateKind::BuildingTurn); }, TimeSpan::FromSeconds(60));
        Settle();
    }

    void Quit() {
        Click(Screen().CloseBtn);
        Ui.WaitUntil([this] { return Showing<MainMenuScene>() != nullptr && Showing<Live>() == nullptr; });
        Settle();
    }
};

TEST_F(TheCampaign, LeftInTheMiddleALevelResumesAfterARestartOrStartsAfresh) {
    ASSERT_NE(Showing<MainMenuScene>(), nullptr);
    OpenFromThePath(BuiltInTemplate::First);
    DeployAndCommit();
    const GameIDType left = VM().Links.GameDetails().ID;
    const int turns = VM().Links.GameDetails().NumberOfTurns;
    Quit();

    Restart();
    Ui.WaitUntil([this] { return Showing<MainMenuScene>() != nullptr; });
    Settle();
    Click(Station(BuiltInTemplate::First));
    Ui.WaitUntil([this] { return Ui.Has("Do you want to resume your previous game?"); });
    Click("Yes");
    WaitForTheLevel();
    EXPECT_EQ(VM().Links.GameDetails().ID, left) << "the game left is the one resumed";
    EXPECT_EQ(VM().Links.GameDetails().NumberOfTurns, turns) << "with the turn that was played";
    Quit();

    Click(Station(BuiltInTemplate::First));
    Ui.WaitUntil([this] { return Ui.Has("No, start a new game"); });
    Click("No, start a new game");
    WaitForTheLevel();
    EXPECT_NE(VM().Links.GameDetails().ID, left);
    EXPECT_EQ(AlertText(), std::nullopt);
}

TEST_F(TheCampaign, EveryBuiltInStationOpensItsLevelOnScreen) {
    ASSERT_NE(Showing<MainMenuScene>(), nullptr);
    SinglePlayerTab& path = *Showing<MainMenuScene>()->SinglePlayerContents;
    // Every level won, so that every station is open.
    SPEManager::PathSPEData(Stack(), [&](SPEData& data) {
        for (const auto& station : path.Stations()) {
            data.GetOrCreateLevelResults(station->LevelID()).Record(RecordSPEType::Win, 40);
        }
        LocalResultsVM::Save(data);
    });
    path.Refresh();
    Settle();
    std::vector<TemplateIDType> levels;
    for (const auto& station : path.Stations()) {
        levels.push_back(station->LevelID());
    }
    ASSERT_EQ(levels.size(), 36u);
    for (const TemplateIDType level : levels) {
        SCOPED_TRACE(fmt::format("level {}", level.GetValue()));
        Click(Station(level));
        WaitForTheLevel();
        EXPECT_EQ(VM().Links.Settings->TemplateIDUsed, level);
        EXPECT_FALSE(Standing().Territories.empty());
        EXPECT_TRUE(Screen().Map().ScreenPointOf(Keys(Standing().Territories).front()).has_value())
            << "the map is drawn";
        EXPECT_EQ(AlertText(), std::nullopt);
        Quit();
    }
}

}  // namespace
}  // namespace quorvel
