/*
 * Starts a single-player level with a fixed random seed, waits until it can be played and then
 * brings the live screen into the state to be pictured. Some samples get there by clicking as a
 * player would, others by calling the dialog or the state directly. The level comes from a
 * built-in template, changed by Commerce or Teams where needed. The helpers look up territories
 * and players in the running game and throw when there is none, which the gallery reports as a
 * problem of the sample.
 */
#include "client/live/column/right_column_manager.hpp"
#include "client/live/commerce/commerce_bar.hpp"
#include "client/live/dialogs/order_entry.hpp"
#include "client/live/dialogs/turn_dialogs.hpp"
#include "client/live/live_screen.hpp"
#include "client/live/map/live_map.hpp"
#include "client/live/orders/orders_list_panel.hpp"
#include "client/live/panels/building_turn_status.hpp"
#include "client/live/panels/picking_status.hpp"
#include "client/live/panels/playing_status.hpp"
#include "engine/canvas/canvas_passes.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/model/orders/teammate_orders.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/viewing_teammate_orders_state.hpp"
#include "shared/viewmodels/live/visuals/teammates_faded_orders.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"
#include "tests/support/app/test_app.hpp"
#include "tools/gallery/sample.hpp"
#include "tools/gallery/samples/live_game.hpp"

// Building a turn: commerce, a teammate's orders and the dialogs that question or refuse an order.
namespace quorvel::gallery {
namespace {

using test::Driver;
using test::TestApp;

TestApp& Open(Driver& ui, GameTemplate level) {
    // Kept by the driver, and set before the game exists, so that it covers the start of the level
    // and the rest of the sample. Without it, what the level draws at random would differ from
    // picture to picture.
    ui.Keep<ScopedRandomSeed>(1);
    auto& game = ui.Keep<TestApp>(ui);
    SPEManager::StartLevelWithoutSaveCheck(game.Stack(), level);
    WaitUntilPlayable(game);
    return game;
}

GameTemplate Commerce() {
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::First).Template();
    // Its own ID, different from those the other levels here are given.
    level.ID = TemplateIDType(900750);
    level.CommerceArmyCostMultiplier = 0;
    level.CommerceCityBaseCost = 3;
    return level;
}

GameTemplate Teams() {
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Comm).Template();
    level.ID = TemplateIDType(900751);
    return level;
}

// Returns the first match in the order of the standing, so repeated calls on an unchanged standing
// give the same territory.
TerritoryIDType OneOf(Live& live, PlayerIDType owner) {
    for (const auto& [id, territory] : live.VM()->Links.LatestStanding().Territories) {
        if (territory.OwnerPlayerID == owner) {
            return id;
        }
    }
    throw std::runtime_error("The player owns nothing");
}

PlayerIDType Teammate(Live& live) {
    const GameLinks& links = live.VM()->Links;
    for (const GamePlayer& player : Values(links.GameDetails().Players)) {
        // We are on our own team too, so we have to be ruled out by ID.
        if (player.ID() != links.RequireUs().ID() && player.Team == links.RequireUs().Team) {
            return player.ID();
        }
    }
    throw std::runtime_error("No teammate");
}

const Sample kPurchase("live/commerce-purchase", [](Driver& ui) {
    TestApp& game = Open(ui, Commerce());
    game.Click(Screen(game).BuildingTurnCurrentStatus->PlayingContainer->Commerce->GoldContainer);
});

const Sample kCities("live/city-building", [](Driver& ui) {
    TestApp& game = Open(ui, Commerce());
    game.Click(Screen(game).BuildingTurnCurrentStatus->PlayingContainer->Commerce->GoldContainer);
    // Puts the game into city building first; the click on the map that follows then places a
    // city. The territory has to be one of ours.
    game.Click("Build cities");
    ClickOn(game, OneOf(Screen(game), Screen(game).VM()->Links.RequireUs().ID()));
});

/// Flies to the teammate's territories and the player's, where the teammate's orders are.
void ShowTheTeam(TestApp& game) {
    Live& live = Screen(game);
    const GameLinks& links = live.VM()->Links;
    // Looked up once, before the loop compares every territory with it.
    const PlayerIDType mate = Teammate(live);
    std::vector<PointVM> points;
    for (const auto& [id, territory] : links.LatestStanding().Territories) {
        if (territory.OwnerPlayerID == mate || territory.OwnerPlayerID == links.RequireUs().ID()) {
            points.push_back(live.VM()->MapRender.MiddlePointOf(id));
        }
    }
    bool arrived = false;
    // The callback writes to a local variable by reference. The wait below keeps this function
    // from returning before the flight has ended, and so keeps the variable alive for it.
    live.VM()->MapRender.AnimateTo(RectangleVM::EncapsulatePoints(points, 150), [&arrived] { arrived = true; });
    game.Ui.WaitUntil([&arrived] { return arrived; });
    game.Settle();
}

const Sample kTeammates("live/teammates-faded-orders", [](Driver& ui) {
    TestApp& game = Open(ui, Teams());
    // The teammate's orders turn up some time after the level has become playable, so wait until
    // they are drawn before moving the map.
    ui.WaitUntil([&game] { return !Screen(game).FadedOrders().CurrentlyDisplayingVisuals().empty(); });
    ShowTheTeam(game);
});

const Sample kViewing("live/viewing-teammate-orders", [](Driver& ui) {
    TestApp& game = Open(ui, Teams());
    ui.WaitUntil([&game] { return !Screen(game).FadedOrders().CurrentlyDisplayingVisuals().empty(); });
    LiveVM& vm = *Screen(game).VM();
    const PlayerIDType mate = Teammate(Screen(game));
    // A copy, taken before the state changes, so it does not depend on what Latest points to
    // afterwards. The wait above makes sure there are orders to find, as at() throws without an
    // entry.
    const TeammateOrders plans = vm.Links.Latest->TeammatesOrders->at(mate);
    vm.ChangeState(vm.ViewingTeammateOrders());
    // The state is entered first and then told whose orders to show.
    vm.ViewingTeammateOrders().ShowOrders(mate, plans);
    ShowTheTeam(game);
});

const Sample kAttackTeammate("live/attack-teammates", [](Driver& ui) {
    TestApp& game = Open(ui, Teams());
    Live& live = Screen(game);
    ShowTheTeam(game);
    const TerritoryIDType theirs = OneOf(live, Teammate(live));
    // Opened directly, without entering an attack. The answer goes to an empty callback, because
    // only the open dialog is wanted.
    live.Entry().LaunchAttackTeammateDialog([](AttackTransferDialogVMTeamAttack) {},
                                            live.VM()->Links.Map->Territories.at(theirs));
    game.Settle();
});

const Sample kDiplomacy("live/diplomacy", [](Driver& ui) {
    TestApp& game = Open(ui, Commerce());
    engine::Object& container = Screen(game).GenericContainer();
    // Made-up names and number, so no diplomacy has to happen in the game.
    ShowDialog<DiplomacyDialog>(container, game.Stack(), DiplomacyDialog::HeaderFor("Sir Reginald", "Ada", 7), [] {});
    game.Settle();
});

const Sample kNotFullyDeployed("live/not-fully-deployed", [](Driver& ui) {
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Fog).Template();
    level.ID = TemplateIDType(900051);
    TestApp& game = Open(ui, level);
    // Commits at once, before any armies have been placed, which is what the dialog objects to.
    game.Click(Screen(game).BuildingTurnCurrentStatus->CommitButton());
    game.Settle();
});

// The orders away and the players taking the whole column, and on a phone the other way about.
const Sample kOrdersCollapsed("live/orders-list-collapsed", [](Driver& ui) {
    TestApp& game = Open(ui, Commerce());
    game.Click(Screen(game).RightColumn->OrdersListCollapseButton);
    game.Settle();
});

const Sample kColumnAway("live/right-column-away", [](Driver& ui) {
    TestApp& game = Open(ui, Commerce());
    RightColumnManager& column = *Screen(game).RightColumn;
    // The lists start out differently on a desktop and on a phone, and a click on a closed one
    // would open it. The second check comes after the first click, so it sees the column as that
    // click left it.
    if (column.OrdersListExpanded()) {
        game.Click(column.OrdersListCollapseButton);
    }
    if (column.PlayersListExpanded()) {
        game.Click(column.PlayersListCollapseButton);
    }
    game.Settle();
});

const Sample kAttackWithCommander("live/attack-with-commander", [](Driver& ui) {
    TestApp& game = Open(ui, Teams());
    Live& live = Screen(game);
    const GameLinks& links = live.VM()->Links;
    for (const auto& [id, territory] : links.LatestStanding().Territories) {
        if (territory.OwnerPlayerID == links.RequireUs().ID() && !territory.NumArmies.SpecialUnits().empty()) {
            game.Click("Attack/Transfer");
            ClickOn(game, id);
            // The order of clicks is that of a player: the mode, the territory with the commander,
            // then its first neighbour as the target. front() needs at least one connection.
            ClickOn(game, Keys(links.Map->Territories.at(id).ConnectedTo).front());
            game.Advance(1000);
            // One attack is enough, and going on would click further territories with the dialog
            // already open.
            return;
        }
    }
    throw std::runtime_error("The player has no commander");
});

}  // namespace
}  // namespace quorvel::gallery
