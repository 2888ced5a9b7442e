/*
 * Plays a two-team game in which a teammate's orders arrive in a prepared server answer, and
 * follows them from the player popup into the viewing state, the orders list, the map and the
 * tooltip. The fixture splits the players into teams and registers the answer before a test calls
 * Game.Open(); a test that needs other orders registers its own answer before that call too. Both
 * tests reach the orders through the players list and the popup's button.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/live/column/right_column_manager.hpp"
#include "client/live/live_screen.hpp"
#include "client/live/map/live_map.hpp"
#include "client/live/orders/orders_list_panel.hpp"
#include "client/live/panels/current_status_container.hpp"
#include "client/live/panels/simple_status_panels.hpp"
#include "client/live_dialogs/players/player_popup.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "engine/canvas/canvas_passes.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/orders/teammate_orders.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/orders_list/orders_list_item_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/live/states/viewing_teammate_orders_state.hpp"
#include "shared/viewmodels/map/map_objects.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "tests/support/app/online_game.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// Friday night played in two teams: Ada with Brannoc, who has deployed three armies for this turn.
struct ATeamGame : testing::TestWithParam<ScreenInfo>, test::TestApp {
    test::OnlineGame Game{*this};
    TerritoryIDType Reinforced;

    ATeamGame() : TestApp(GetParam()) {
        for (auto it = Game.Game.Players.begin(); it != Game.Game.Players.end(); ++it) {
            // Ids up to 8 make team 0 and the rest team 1, so player 8 is in the first team and
            // player 9 in the second.
            it.value().Team = TeamIDType(it.key().GetValue() <= 8 ? 0 : 1);
        }
        // The same revision number as the TeammateOrders in the server's answer carry.
        Game.Game.Players.at(PlayerIDType(8)).OrdersRevision = 1;
        // Takes the first territory that player 8 owns, in the order of the standing. The tests
        // rely on there being one, as both the orders and the expected army counts are tied to it.
        for (const auto& [id, territory] : Game.Standing.Territories) {
            if (territory.OwnerPlayerID == PlayerIDType(8)) {
                Reinforced = id;
                break;
            }
        }
        // The handler keeps only this and reads Game when the request comes in, so the answer
        // holds the standing and turn number of that moment and not those of the constructor.
        Game.Server.On(Message::GetLatestGameInfoAuthenticatedAsync, [this](auto&&...) {
            const OrderList plans{std::make_shared<GameOrderDeploy>(PlayerIDType(8), 3, Reinforced)};
            return LatestGameInfo{.LatestStanding = Game.Standing,
                                  .TeammatesOrders =
                                      Dictionary<PlayerIDType, TeammateOrders>{
                                          {PlayerIDType(8), TeammateOrders{.OrderRevision = 1, .Orders = plans}}},
                                  .TurnNumber = Game.Game.NumberOfTurns};
        });
    }

    // Reads the number the map is showing, which differs from the standing's own while planned
    // orders are drawn on top of it.
    int ShownOn(TerritoryIDType id) const {
        return Game.VM().MapRender.Territory(id).ArmiesCurrentlyShowing()->NumArmies();
    }
};

TEST_P(ATeamGame, ShowsATeammatesOrdersFromItsPopupUntilResumeGoesBackToTheTurn) {
    Live& live = Game.Open();
    Click("Not now");
    LiveVM& vm = *live.VM();
    ASSERT_TRUE(vm.IsIn(LiveStateKind::BuildingTurn));
    // Noted from the game's own standing as the base for both later checks: with 5 armies here,
    // the map must show 8 while the teammate's deployment is viewed, and the latest standing must
    // still say 5.
    const int before = Game.Standing.Territories.at(Reinforced).NumArmies.NumArmies();

    RightColumnManager& column = *live.RightColumn;
    // The list may be open or collapsed at the start, and the button toggles it, so clicking
    // without asking could hide the player's row.
    if (!column.PlayersListExpanded()) {
        Click(column.PlayersListCollapseButton);
        Settle();
    }
    Click("Player 8");
    PlayerPopup* popup = Showing<PlayerPopup>();
    ASSERT_NE(popup, nullptr);
    Click(popup->ViewTeammateOrdersBtn);
    Settle();
    ASSERT_TRUE(vm.IsIn(LiveStateKind::ViewingTeammateOrders));
    EXPECT_EQ(Showing<PlayerPopup>(), nullptr);
    // The teammate's order is listed, selected and drawn, on a standing of its own.
    const OrderRows& rows = vm.ViewingTeammateOrders().Orders();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows.front()->Selected());
    EXPECT_TRUE(rows.front()->VisualIsCreated());
    EXPECT_EQ(live.OrdersList->RowCount(), 1u);
    EXPECT_EQ(ShownOn(Reinforced), before + 3);
    EXPECT_EQ(vm.Links.LatestStanding().Territories.at(Reinforced).NumArmies.NumArmies(), before);
    EXPECT_TRUE(Ui.HasTextContaining("Viewing the orders of Brannoc"));
    // The hit tests below read where things are at that moment, so the status panel has to come to
    // rest first.
    Ui.WaitUntil([&live] { return !live.CurrentStatus->IsSliding(); });
    Ui.Advance(TimeSpan::FromSeconds(1));
    Settle();
    // The map, where the order is drawn, is in sight, both the order and the middle: on a phone the players' panel
    // that lay over it has made way.
    for (const Vector2 point : {live.Map().ScreenPointOf(Reinforced).value(), Ui.CenterOf("MapArea")}) {
        // Any other name here means that something lies over the map at that point and takes the
        // pointer in its place.
        const Object* hit = HitTest(point);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->Name(), "MapArea") << point.x << "," << point.y;
    }
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    test::SaveAsShown(*this, "teammate-orders");

    // Resume gives the player back the turn being built, with the teammate's plans faded beneath it.
    Click("Resume");
    Settle();
    EXPECT_TRUE(vm.IsIn(LiveStateKind::BuildingTurn));
    // rows still refers to the viewing state's own list, so this checks that leaving the state
    // empties it. The next check is that the panel has gone back to the rows of the turn being
    // built.
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(live.OrdersList->RowCount(), vm.BuildingTurn().Orders().size());
}

TEST_P(ATeamGame, ATeammatesAttackTellsAPointerThatRestsOnItWhoseItIsAndWhetherItStrikesTeammates) {
    // Any neighbour will do as the target, so the first connection is taken.
    const TerritoryIDType target = Keys(Game.Game.LinkedMap().Territories.at(Reinforced).ConnectedTo).front();
    // Registered after the fixture's answer and before Game.Open(), so that the game loads with an
    // attack of 2 armies in place of the deployment. The single row expected below depends on
    // that.
    Game.Server.On(Message::GetLatestGameInfoAuthenticatedAsync, [this, target](auto&&...) {
        const OrderList plans{std::make_shared<GameOrderAttackTransfer>(
            PlayerIDType(8), Reinforced, target, AttackTransferEnum::AttackTransfer, false, Armies(2), false)};
        return LatestGameInfo{.LatestStanding = Game.Standing,
                              .TeammatesOrders =
                                  Dictionary<PlayerIDType, TeammateOrders>{
                                      {PlayerIDType(8), TeammateOrders{.OrderRevision = 1, .Orders = plans}}},
                              .TurnNumber = Game.Game.NumberOfTurns};
    });
    Live& live = Game.Open();
    Click("Not now");
    LiveVM& vm = *live.VM();
    RightColumnManager& column = *live.RightColumn;
    if (!column.PlayersListExpanded()) {
        Click(column.PlayersListCollapseButton);
        Settle();
    }
    Click("Player 8");
    Click(Showing<PlayerPopup>()->ViewTeammateOrdersBtn);
    Settle();
    const OrderRows& rows = vm.ViewingTeammateOrders().Orders();
    ASSERT_EQ(rows.size(), 1u);
    // The row has to be on screen before the pointer can rest on it.
    if (!column.OrdersListExpanded()) {
        Click(column.OrdersListCollapseButton);
        Settle();
    }

    Ui.Hover("Order " + rows.front()->TextDescription());
    // The hint waits for the pointer to rest, so time has to pass between the hover and the check.
    Ui.Advance(TimeSpan::FromMilliseconds(600));
    const Tooltip& tooltip = Tooltip::Shared();
    // The tooltip is one shared object, so its text means something only while it is showing.
    ASSERT_TRUE(tooltip.Owner().IsActiveInHierarchy() && tooltip.IsVisible());
    EXPECT_EQ(tooltip.Text->PlainText(), "Attack Teammates: False\nPlayer: Brannoc");
}

// The names go by position: index 0 is the desktop because it stands first in Values, and swapping
// the two would swap the names.
INSTANTIATE_TEST_SUITE_P(BothSizes, ATeamGame, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const auto& info) { return info.index == 0 ? "Desktop" : "Phone"; });

}  // namespace
}  // namespace quorvel
