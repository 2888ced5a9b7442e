/*
 * Starts a built-in level, opens the autopilot from the game's menu and checks how it fills,
 * commits and replaces the orders of the turn, which bots it offers, and how it copes with the
 * game closing under it. OpenLevel comes first in each test, as the other helpers look up the Live
 * screen that it brings up. What the autopilot did is then read from the BuildingTurnState, the
 * game's turn count and the alert or wait text on show.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/live/live_screen.hpp"
#include "client/live_dialogs/autopilot/autopilot_dialog.hpp"
#include "client/platform/application/debug_switches.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"
#include "tests/support/app/level_player.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

struct Autopilot : testing::Test, test::TestApp {
    // Held as a member so that the fixed seed lasts for the whole test, which makes the random
    // draws repeat from run to run.
    const ScopedRandomSeed Seed{1};

    Live& Screen() const { return *Showing<Live>(); }
    LiveVM& VM() const { return *Screen().VM(); }

    void OpenLevel(TemplateIDType level) {
        // Works on a copy, so the new id does not reach the built-in template. Level 12, for
        // example, would be played under the id 900012.
        GameTemplate copy = BuiltInTemplate::GetBuiltInTemplate(level).Template();
        copy.ID = TemplateIDType(900000 + level.GetValue());
        SPEManager::StartLevelWithoutSaveCheck(Stack(), copy);
        // Live can be showing before it has loaded, so both are waited for; the null check comes
        // first because the screen may not be there yet. The tests then need the intro played
        // through to find a turn being built.
        Ui.WaitUntil([this] { return Showing<Live>() && Showing<Live>()->IsLoaded(); });
        test::LevelPlayer(*this).PlayPastTheIntro();
    }

    AutopilotDialog& OpenAutopilot() {
        Click(Screen().MenuBtn);
        Click("Autopilot");
        AutopilotDialog* dialog = Showing<AutopilotDialog>();
        // An ASSERT cannot stand here, as it returns without a value and this method has to return
        // a reference.
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
};

TEST_F(Autopilot, PlaysATurnForThePlayerAndIsSwitchedOff) {
    OpenLevel(BuiltInTemplate::Fog);
    ASSERT_TRUE(VM().IsIn(LiveStateKind::BuildingTurn));
    // Noted as a plain number before anything is committed, since the wait below looks for the
    // game's own count to pass it.
    const int turns = VM().Links.GameDetails().NumberOfTurns;
    AutopilotDialog& dialog = OpenAutopilot();
    EXPECT_EQ(dialog.SelectedAutopilotBot(), Bot::Prod2_0);

    Click(dialog.RunBtn);
    // The bot's orders are in the turn, ready to be looked at before they are committed.
    BuildingTurnState& building = VM().BuildingTurn();
    EXPECT_FALSE(building.Orders().empty());
    EXPECT_TRUE(building.CurrentOrdersWereGeneratedByAutopilot);
    // Compares addresses: the current phase must be the state's own Confirmation object.
    EXPECT_EQ(&building.CurrentPhase(), &building.Confirmation);

    Click(dialog.RunAndCommitBtn);
    EXPECT_EQ(AlertText(), std::nullopt) << "The autopilot's own orders are replaced without asking";
    Ui.WaitUntil([&] { return VM().Links.GameDetails().NumberOfTurns > turns; }, TimeSpan::FromSeconds(60));

    Click(dialog.CloseBtn);
    EXPECT_EQ(Showing<AutopilotDialog>(), nullptr);
}

TEST_F(Autopilot, AsksBeforeReplacingThePlayersOwnOrders) {
    OpenLevel(BuiltInTemplate::Fog);
    const PlayerIDType us = VM().Links.RequireUs().ID();
    std::optional<TerritoryIDType> ours;
    for (const auto& [id, territory] : VM().Links.LatestStanding().Territories) {
        if (territory.OwnerPlayerID == us) {
            ours = id;
            break;
        }
    }
    ASSERT_TRUE(ours);
    BuildingTurnState& building = VM().BuildingTurn();
    building.LoadOrders({std::make_shared<GameOrderDeploy>(us, 1, *ours)});
    // This flag is what tells the player's orders from the autopilot's. With it false, a run has
    // to ask before it overwrites the deployment loaded above.
    building.CurrentOrdersWereGeneratedByAutopilot = false;
    AutopilotDialog& dialog = OpenAutopilot();

    Click(dialog.RunBtn);
    EXPECT_EQ(AlertText(), "Running autopilot will overwrite your current orders.  Are you sure you wish to proceed?");
    Click("Cancel");
    ASSERT_EQ(building.Orders().size(), 1u) << "Kept";

    Click(dialog.RunBtn);
    Click("Yes");
    // The run is over when no wait message is left. Only then can the orders be counted, and more
    // than one shows that the lone deployment was replaced.
    Ui.WaitUntil([this] { return !WaitText(); });
    Settle();
    EXPECT_TRUE(building.CurrentOrdersWereGeneratedByAutopilot);
    EXPECT_GT(building.Orders().size(), 1u);
}

TEST_F(Autopilot, ABotThatCannotPlayTheSettingsIsRefused) {
    OpenLevel(BuiltInTemplate::Fog);
    AutopilotDialog& dialog = OpenAutopilot();
    // Set by hand once the dialog is open, so the refusal can be tested on a level whose settings
    // the bot does support.
    dialog.AutopilotAISupported = false;
    Click(dialog.RunBtn);
    EXPECT_EQ(AlertText(), "Sorry, this AI does not support this game's settings.  Please select a different AI.");
}

TEST_F(Autopilot, TheSettingsListEveryBotWithTheChosenOneOn) {
    OpenLevel(BuiltInTemplate::Fog);
    AutopilotDialog& dialog = OpenAutopilot();
    Click(dialog.GearBtn);
    auto* settings = Showing<AutopilotSettingsDialog>();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->RadioButtonContainer->Children().size(), 5u);
    // Named for players, not by the bots' versions.
    EXPECT_FALSE(Ui.Has("Prod 1.0"));
    Click("Beginner");
    EXPECT_EQ(dialog.SelectedAutopilotBot(), Bot::Prod1_0);
}

TEST_F(Autopilot, LeavingWhileTheBotWaitsItsFrameIsClean) {
    OpenLevel(BuiltInTemplate::Fog);
    // Started directly, without RunBtn, so that the test can stop in the gap between the wait
    // message going up and the bot's run.
    OpenAutopilot().RunAutopilot(false);
    // The bot runs a frame after the wait is up, so that it shows.
    Ui.WaitUntil([this] { return WaitText() == "Running AI..."; });
    // Closing now leaves a run still due for a screen that is gone. It must do no harm and must
    // not leave its wait message behind.
    Screen().Close();
    Settle();
    EXPECT_EQ(WaitText(), std::nullopt);
    EXPECT_EQ(Showing<Live>(), nullptr);
}

TEST_F(Autopilot, TheDeveloperWordLetsTheGamePlayItself) {
    OpenLevel(BuiltInTemplate::Fog);
    const int turns = VM().Links.GameDetails().NumberOfTurns;
    DebugWords::Set("aap");
    // Two more turns are waited for, because one would not show that the game goes on by itself:
    // from turn 1 it has to reach 3.
    Ui.WaitUntil([&] { return VM().Links.GameDetails().NumberOfTurns >= turns + 2; }, TimeSpan::FromSeconds(120));
    // The word is held by DebugWords and not by the fixture, so it would outlast this test if it
    // were left set.
    DebugWords::Set("");
}

}  // namespace
}  // namespace quorvel
