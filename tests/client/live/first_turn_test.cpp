/*
 * Checks the first turn of a live game against a scripted server, before the player begins it and
 * after. AFirstTurn withholds the standing until the begin message arrives, so one flag ties its
 * two handlers together and the way in leads through the dialog. AFirstTurnBegun starts with the
 * turn under way and clicks on the map to test deploying, the colour alert and the clearing of
 * orders. Both fixtures change the game in their constructors, before a test opens the screen on
 * it.
 */
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/live/live_screen.hpp"
#include "client/live/orders/orders_list_panel.hpp"
#include "client/live/panels/current_status_container.hpp"
#include "client/live/panels/simple_status_panels.hpp"
#include "engine/ui/ui.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/map/map_objects.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/level_player.hpp"
#include "tests/support/app/online_game.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// Ada has not begun her first turn in a game where the quickest first turn moves first: the server holds no
/// standing for her until she does.
struct AFirstTurn : testing::TestWithParam<ScreenInfo>, test::TestApp {
    test::OnlineGame Game{*this};
    bool Begun = false;
    int Begins = 0;

    AFirstTurn() : TestApp(GetParam()) {
        Game.Game.NumberOfTurns = 0;
        // The linked settings are held through a pointer to const, so the change goes into a clone
        // that is then linked in their place.
        GameSettings settings = Game.Game.LinkedSettings().Clone();
        settings.MoveOrder = MoveOrderEnum::NoLuckCycle;
        Game.Game.LinkSettings(std::make_shared<const GameSettings>(std::move(settings)));
        // Both handlers capture this and read the fixture when a message arrives, not when they
        // are registered. The same request therefore yields no standing before BeginFirstTurnAsync
        // and Game.Standing after it.
        Game.Server.On(Message::GetLatestGameInfoAuthenticatedAsync, [this](auto&&...) {
            return LatestGameInfo{.LatestStanding = Begun ? std::optional(Game.Standing) : std::nullopt,
                                  .TurnNumber = Game.Game.NumberOfTurns};
        });
        Game.Server.On(Message::BeginFirstTurnAsync, [this](auto&&...) {
            ++Begins;
            Begun = true;
            return std::optional(Game.Standing);
        });
    }

    Live& Open() { return Game.Open(); }
};

TEST_P(AFirstTurn, IsBegunFromItsDialogWhichHoldsTheClockUntilThen) {
    Live& live = Open();
    ASSERT_TRUE(live.VM()->IsIn(LiveStateKind::BeginFirstTurn));
    BeginFirstTurnDialog* dialog = Showing<BeginFirstTurnDialog>();
    ASSERT_NE(dialog, nullptr);
    // The screenshot and the check of Shown need the status panel to have stopped sliding.
    Ui.WaitUntil([&live] { return !live.CurrentStatus->IsSliding(); });
    Settle();
    test::SaveAsShown(*this, "first-turn-begin");
    EXPECT_TRUE(Ui.HasTextContaining("The players who enter orders for the first turn the fastest will move first"));
    EXPECT_EQ(live.CurrentStatus->Shown(), &live.CurrentStatus->BeginFirstTurn->Owner());
    // The clock of the first turn sits in the dialog, which what closes the screen's windows leaves open.
    EXPECT_EQ(live.FirstTurnTimer->Owner().Parent(), dialog->TimerContainer.Get());
    EXPECT_TRUE(live.FirstTurnTimer->Owner().IsActiveInHierarchy());
    EXPECT_TRUE(Ui.Has("0.00")) << "not begun, no time taken";
    EXPECT_FALSE(live.ClosePopups());
    Settle();
    EXPECT_NE(Showing<BeginFirstTurnDialog>(), nullptr);
    // Every territory is under fog meanwhile.
    for (const auto& [id, territory] : live.VM()->Standing().DisplayingStanding().Territories) {
        EXPECT_TRUE(territory.NumArmies.Fogged()) << id.ToString();
    }

    Click(dialog->BeginBtn);
    // Each poll answers what the client has sent so far, because the state is left only once the
    // server has replied. The second Answer, after Settle, serves requests that the change itself
    // may raise.
    Ui.WaitUntil([&] {
        Game.Answer();
        return !live.VM()->IsIn(LiveStateKind::BeginFirstTurn);
    });
    Settle();
    Game.Answer();
    Settle();
    EXPECT_EQ(Begins, 1);
    EXPECT_TRUE(live.VM()->Links.LatestStandingOpt() != nullptr);
    EXPECT_EQ(Showing<BeginFirstTurnDialog>(), nullptr);
    // The clock flies home to the title bar.
    Advance(600);
    EXPECT_TRUE(live.FirstTurnTimer->Owner().IsInsideOf(*live.TopBarPanel));
}

/// Ada's first turn, begun, on the desktop; her account's usual colour is the one that Brannoc has in this game.
struct AFirstTurnBegun : testing::Test, test::TestApp {
    test::OnlineGame Game{*this};
    test::LevelPlayer Clicks{*this};

    AFirstTurnBegun() {
        Game.Game.NumberOfTurns = 0;
        quorvel::Player ada = quorvel::Player::Create(PlayerIDType(7), std::nullopt, "Ada");
        // Player 8 is Brannoc and player 7 the viewer. The colour is set before the sign-in, so
        // the account signs in with it.
        ada.DefaultColor = Game.Game.Players.at(PlayerIDType(8)).Color;
        SignIn::DoSignIn(ada, EncodedAuth("ada@example.com", "s3cret"));
    }

    // Returns the first match in the container's order, so repeated calls agree while the standing
    // is unchanged. An owner without territories throws, which fails the test.
    TerritoryIDType OneOf(int owner) const {
        for (const auto& [id, territory] : Game.Standing.Territories) {
            if (territory.OwnerPlayerID == PlayerIDType(owner)) {
                return id;
            }
        }
        throw std::runtime_error("Nobody owns anything");
    }

    // Returns void because the ASSERT_ macros need that. Afterwards deploying is the current step,
    // which the clicks on territories rely on.
    void Open() {
        Game.Open();
        Click("Not now");
        Settle();
        ASSERT_TRUE(Game.VM().IsIn(LiveStateKind::BuildingTurn));
        ASSERT_TRUE(Game.VM().BuildingTurn().Deploying.IsCurrent());
    }
};

TEST_F(AFirstTurnBegun, SaysOnceWhenTheAccountsUsualColourIsClickedThatItIsAnotherPlayersHere) {
    Open();
    const GameLinks& links = *Game.Links;
    const TerritoryIDType cassias = OneOf(9);
    const TerritoryIDType brannocs = OneOf(8);
    // Another player's colour is no cause for confusion, however often it is clicked.
    for (int click = 0; click < 6; ++click) {
        Clicks.ClickOn(cassias);
        EXPECT_EQ(AlertText(), std::nullopt);
    }
    // Only the sixth click on Brannoc's territory raises the alert: clicks 1 to 5 are silent, and
    // so is click 7. The six clicks on Cassia's beforehand must not count towards it, or the alert
    // would come early.
    for (int click = 1; click <= 7; ++click) {
        Clicks.ClickOn(brannocs);
        if (click != 6) {
            EXPECT_EQ(AlertText(), std::nullopt) << click;
            continue;
        }
        const std::string ours = links.RequireUs().Color->Name();
        EXPECT_EQ(AlertText(), "You cannot deploy to " + links.Map->Territories.at(brannocs).Name +
                                   " because it is not your territory.  Your color for this game is " + ours +
                                   ".  Please deploy on " + ours + " territories.");
        Press(KeyCode::Escape);
        Settle();
    }
    // None of the thirteen clicks on other players' land, six and then seven, may leave an order
    // behind.
    EXPECT_TRUE(Game.VM().BuildingTurn().Orders().empty());
}

TEST_F(AFirstTurnBegun, ClearsItsOrdersFromTheMenuOnlyWhenThePlayerSaysSo) {
    Open();
    LiveVM& vm = Game.VM();
    const TerritoryIDType ours = OneOf(7);
    Clicks.ClickOn(ours);
    Press(KeyCode::Escape);
    Settle();
    ASSERT_EQ(vm.BuildingTurn().Orders().size(), 1u);
    // Read with the one deployed army already included. If it shows 6 here, cancelling must leave
    // 6 and clearing must bring it to 5.
    const int shown = vm.MapRender.Territory(ours).ArmiesCurrentlyShowing()->NumArmies();

    const auto clear = [this](const std::string& answer) {
        Click(Game.Screen().MenuBtn);
        Click("Clear orders");
        // A missing alert becomes an empty string, so it fails the match instead of throwing on an
        // empty optional.
        EXPECT_THAT(AlertText().value_or(""), testing::HasSubstr("Are you sure you want to delete all your orders?"));
        Click(answer);
        Settle();
    };
    clear("Cancel");
    EXPECT_EQ(vm.BuildingTurn().Orders().size(), 1u);
    EXPECT_EQ(vm.MapRender.Territory(ours).ArmiesCurrentlyShowing()->NumArmies(), shown);
    clear("Yes, start over");
    EXPECT_TRUE(vm.BuildingTurn().Orders().empty());
    EXPECT_EQ(vm.MapRender.Territory(ours).ArmiesCurrentlyShowing()->NumArmies(), shown - 1);
    EXPECT_EQ(Game.Screen().OrdersList->RowCount(), 0u);
    EXPECT_TRUE(vm.BuildingTurn().Deploying.IsCurrent());
}

// Index 0 is the desktop and any other index the phone. GoogleTest needs unique names, so a third
// size would need its own branch.
INSTANTIATE_TEST_SUITE_P(BothSizes, AFirstTurn, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const auto& info) { return info.index == 0 ? "Desktop" : "Phone"; });

}  // namespace
}  // namespace quorvel
