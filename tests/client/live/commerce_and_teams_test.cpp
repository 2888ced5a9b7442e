/*
 * Plays whole single-player games through the Live screen: clicks land on the drawn map and on
 * named buttons, and the tests compare what is shown with the view model and the standing behind
 * it. Every test starts with Open, which loads a level and leaves its first turn or its picking
 * ready for input. From there data runs from click to order to orders list, map and status bar,
 * and for tests that commit, on through the watched turn into a new standing. Time moves only as
 * tests step, advance or wait, so a check in the middle of an animation depends on exactly which
 * of those came before it. Screen, view model and standing are looked up afresh on each use,
 * because the screen can be absent and the standing changes with each turn.
 */
#include <cstdlib>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/live/commerce/commerce_bar.hpp"
#include "client/live/commerce/commerce_purchase_dialog.hpp"
#include "client/live/dialogs/attack_transfer_dialog.hpp"
#include "client/live/dialogs/deployment_slider.hpp"
#include "client/live/dialogs/order_entry.hpp"
#include "client/live/dialogs/turn_dialogs.hpp"
#include "client/live/live_screen.hpp"
#include "client/live/map/live_inspector.hpp"
#include "client/live/map/live_map.hpp"
#include "client/live/mods/client_mod_host.hpp"
#include "client/live/orders/order_panel.hpp"
#include "client/live/orders/orders_list_panel.hpp"
#include "client/live/panels/building_turn_status.hpp"
#include "client/live/panels/history_status.hpp"
#include "client/live/panels/picking_status.hpp"
#include "client/live/panels/playing_status.hpp"
#include "client/live_dialogs/statistics/statistics_dialog.hpp"
#include "client/map/view/inspector/map_inspector.hpp"
#include "client/map/view/magnifying_buttons.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/openers/live_game.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/utility/assets.hpp"
#include "engine/canvas/canvas_passes.hpp"
#include "engine/canvas/label.hpp"
#include "engine/input/input_system.hpp"
#include "engine/platform/events.hpp"
#include "engine/services/files.hpp"
#include "engine/ui/ui.hpp"
#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/income/player_income_tracker.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/orders/teammate_orders.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/orders_list/orders_list_item_vm.hpp"
#include "shared/viewmodels/live/orders_list/orders_list_vm.hpp"
#include "shared/viewmodels/live/session/order_keepers.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/live/states/viewing_teammate_orders_state.hpp"
#include "shared/viewmodels/live/visuals/map_visual.hpp"
#include "shared/viewmodels/live/visuals/teammates_faded_orders.hpp"
#include "shared/viewmodels/map/map_objects.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "shared/viewmodels/storage/set_aside_values.hpp"
#include "tests/support/app/level_player.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/binary.hpp"
#include "tests/support/model/card_builders.hpp"
#include "tests/support/paths.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// A game of this device, played by clicks on its drawn map.
struct TurnBuilding : testing::Test, test::TestApp {
    // Declared before Player, so it is constructed first and destroyed after it; as a member it
    // stays in force for the whole test.
    const ScopedRandomSeed Seed{1};
    test::LevelPlayer Player{*this};

    // Null while no Live screen is showing. Open tests for that as it waits, and one test uses it
    // to prove that Escape did not leave the game; the accessors below dereference it unchecked,
    // so they need an opened level.
    Live* Screen() const { return Showing<Live>(); }
    LiveVM& VM() const { return *Screen()->VM(); }
    // The standing that the last played turn left. The turn being built keeps a second one,
    // BuildingStanding, so a test that rewrites territories by hand has to write to both.
    const GameStanding& Standing() const { return VM().Links.LatestStanding(); }
    const MapDetails& Map() const { return *VM().Links.Map; }
    PlayerIDType Us() const { return VM().Links.RequireUs().ID(); }
    int Gold() const { return Standing().NumResources(Us(), ResourceType::Gold); }
    // Goes through the playing bar of the turn panel, so it is for levels whose armies are being
    // deployed, not for the picking stage.
    CommerceBar& Commerce() const { return *Screen()->BuildingTurnCurrentStatus->PlayingContainer->Commerce; }

    // Takes the level by value, so callers can prepare a template and pass it on. The steps depend
    // on each other: the screen must be loaded before its view model is asked about balloons, the
    // introduction must be dismissed before the map takes clicks, and the closing pause lets the
    // map come to rest, since clicks are aimed at screen points.
    void Open(GameTemplate level) {
        SPEManager::StartLevelWithoutSaveCheck(Stack(), level);
        // The screen is tested for null first, because this condition is polled from before the
        // Live screen exists.
        Ui.WaitUntil([this] { return Screen() && Screen()->IsLoaded(); });
        Settle();
        // Either sign is enough: the balloons may be active before their Play button can be found,
        // in which case the inner wait gives it up to ten seconds. A level without an introduction
        // skips the block.
        if (VM().BalloonsActive() || Ui.Has("Play")) {
            Ui.WaitUntil([this] { return Ui.Has("Play"); }, TimeSpan::FromSeconds(10));
            Click("Play");
            Settle();
        }
        // The first turn flies to the player's territories.
        Advance(3000);
    }

    void ClickOn(TerritoryIDType id) { Player.ClickOn(id); }

    // Gives the first match in the dictionary's own order, so repeated calls agree as long as the
    // standing does not change. After a turn the answer may be another territory, which is why
    // tests keep the ID they began with. The neutral owner can be asked for too.
    TerritoryIDType OneOf(PlayerIDType owner) const {
        for (const auto& [id, territory] : Standing().Territories) {
            if (territory.OwnerPlayerID == owner) {
                return id;
            }
        }
        throw std::runtime_error("The player owns nothing");
    }

    // Ends the turn and returns once the next one can be built. Callers should have placed their
    // armies first, since a commit with armies left goes back to the deploy phase and the first
    // wait would not be met.
    void CommitAndWatch() {
        Click(Screen()->BuildingTurnCurrentStatus->CommitButton());
        // The question is not always asked, so it is answered only when it shows.
        if (Ui.Has("Yes, I don't need to attack this turn")) {
            Click("Yes, I don't need to attack this turn");
        }
        // This wait has to come first. The state is still BuildingTurn just after the click, so
        // waiting for BuildingTurn alone would return at once, before the turn had been played.
        Ui.WaitUntil([this] { return VM().IsIn(LiveStateKind::WatchingLatestTurn); });
        Ui.WaitUntil([this] { return VM().IsIn(LiveStateKind::BuildingTurn); }, TimeSpan::FromSeconds(60));
        Settle();
    }

    /// What the player can see of every territory is on the map as the engine has it: armies and cities, with the
    /// deployments that teammates plan when they are shown.
    void ExpectTheMapShowsTheStanding(bool withTeammatesDeployments = false) const {
        // Armies by territory that teammates mean to deploy. It stays empty when the caller does
        // not ask for them, and the drawn numbers must then equal the standing's.
        Dictionary<TerritoryIDType, int> planned;
        if (const auto& teammates = VM().Links.Latest->TeammatesOrders; teammates && withTeammatesDeployments) {
            for (const TeammateOrders& plans : Values(*teammates)) {
                // A teammate whose Orders is unset adds nothing. value_or returns a list by value,
                // and the loop keeps that copy alive while it runs.
                for (const OrderPtr& order : plans.Orders.value_or(OrderList())) {
                    if (const auto* deploy = order->TryAs<GameOrderDeploy>()) {
                        // Assigning rather than adding makes a later deployment on the same
                        // territory replace the earlier one: 9 followed by 4 counts as 4.
                        planned.insert_or_assign(deploy->DeployOn, deploy->NumArmies);
                    }
                }
            }
        }
        for (const auto& [id, territory] : Standing().Territories) {
            const TerritorySvgObjectVM& drawn = VM().MapRender.Territory(id);
            // A fogged territory has no army count to compare, so neither its armies nor its
            // cities are checked.
            if (territory.NumArmies.Fogged()) {
                continue;
            }
            const std::string& name = Map().Territories.at(id).Name;
            // Guards the dereference below. A failed ASSERT returns from this helper only; the
            // calling test records the failure and carries on.
            ASSERT_TRUE(drawn.ArmiesCurrentlyShowing()) << name;
            const int* deployed = SharedUtility::GetValueOrNull(planned, id);
            // A territory that holds 5 armies and has a planned deployment of 4 must show 9;
            // without a plan it must show 5.
            EXPECT_EQ(drawn.ArmiesCurrentlyShowing()->NumArmies(),
                      territory.NumArmies.NumArmies() + (deployed ? *deployed : 0))
                << name;
            // A territory drawn without any structures, or with structures but no city entry,
            // counts as showing 0 cities.
            const int shownCities = drawn.StructuresOpt() && drawn.StructuresOpt()->contains(StructureType::City)
                                        ? drawn.StructuresOpt()->at(StructureType::City)
                                        : 0;
            EXPECT_EQ(shownCities, territory.NumStructures(StructureType::City)) << name;
        }
    }
};

GameTemplate CommerceLevel() {
    // The first level's small map, where gold buys armies at one each and cities from three.
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::First).Template();
    // The template is a local copy, so the changes made here do not reach the built-in one.
    level.ID = TemplateIDType(900750);
    // With 0 here the army price stays flat, which the purchase dialog words as armies always
    // costing 1 gold each.
    level.CommerceArmyCostMultiplier = 0;
    // The first city on a territory costs 3, and each city already there adds 1, so the second
    // costs 4.
    level.CommerceCityBaseCost = 3;
    return level;
}

// Follows the gold through a whole turn: cities first, then armies with the rest, then the played
// turn. The amounts are worked out from the gold at the start, so the test does not depend on one
// particular income.
TEST_F(TurnBuilding, ACommerceGameBuysCitiesAndArmiesWithItsGold) {
    Open(CommerceLevel());
    EXPECT_TRUE(Screen()->Map().RenderRootOpt()->CommerceGame) << "the bonus links' hover text speaks of gold";
    // Read before anything is bought; every later amount is subtracted from this number. At least
    // 3 is needed for the first city.
    const int gold = Gold();
    ASSERT_GE(gold, 3);
    EXPECT_TRUE(Ui.Has(fmt::format("{} gold", gold)));

    Click(Commerce().GoldContainer);
    ASSERT_NE(Commerce().PurchaseDialog(), nullptr);
    EXPECT_TRUE(
        Ui.HasTextContaining("Armies always cost 1 gold each.  Armies are automatically purchased as you deploy."));
    // The city is drawn from its own picture, not from the atlas's ink channels.
    EXPECT_EQ(Commerce().PurchaseDialog()->CityImage->Sprite().Source, Assets::GetSprite("ArmyNumbers_City").Source);
    EXPECT_TRUE(Ui.HasTextContaining("cost 3 gold plus 1 additional for each city already on that territory"));
    Click("Build cities");
    ASSERT_TRUE(Commerce().IsBuildingCities());

    // Every click in this mode buys a city, each on the same territory a gold dearer, or bounces off the gold.
    const TerritoryIDType ours = OneOf(Us());
    const std::string name = Map().Territories.at(ours).Name;
    ClickOn(ours);
    // The purchase is a single order in the list. The second city below changes this row instead
    // of adding another, so the count stays at 1.
    EXPECT_EQ(Screen()->OrdersList->RowCount(), 1u);
    EXPECT_TRUE(Ui.HasTextContaining("Build 1 city on " + name));
    EXPECT_TRUE(Ui.Has(fmt::format("{} gold", gold - 3)));
    // The price of the second city, or 0 when it cannot be paid. With 10 gold, 7 are left after
    // the first city, so the second costs 4 and 3 remain. With 5 gold, 2 are left, the click buys
    // nothing and 2 remain.
    const int secondCity = gold - 3 >= 4 ? 4 : 0;
    ClickOn(ours);
    EXPECT_EQ(Screen()->OrdersList->RowCount(), 1u);
    EXPECT_TRUE(Ui.HasTextContaining(secondCity ? "Build 2 cities on " + name : "Build 1 city on " + name));
    const int left = gold - 3 - secondCity;
    EXPECT_EQ(Commerce().GoldDisplay(), left);
    // A territory of another player buys nothing.
    const PlayerIDType neutral = TerritoryStanding::NeutralPlayerID;
    ClickOn(OneOf(neutral));
    EXPECT_EQ(Screen()->OrdersList->RowCount(), 1u);
    // The sole order is still the purchase, so the click on neutral land neither replaced it nor
    // added to it.
    EXPECT_TRUE(VM().BuildingTurn().Orders().front()->Order->Is<GameOrderPurchase>());

    // The gold that is left buys the turn's armies, and the gold on its button bounces at each.
    Click(Commerce().DoneBuildingCitiesBtn);
    EXPECT_FALSE(Commerce().IsBuildingCities());
    Click("Deploy");
    // The deploying part needs gold to spend. A start of 3 or of 7 would be used up by the cities
    // and stop the test here.
    ASSERT_GT(left, 0);
    // Lets the bounces caused by the purchases die down, so that the scale of exactly 1 checked
    // next is a true resting value.
    Advance(500);
    // Reads the label's scale anew at each call, so the same lambda serves before, during and
    // after the bounce.
    const auto goldScale = [this] { return Commerce().GoldLabel->Owner().Transform().LocalScale().x; };
    ASSERT_EQ(goldScale(), 1.f);
    ClickOn(ours);
    EXPECT_GT(goldScale(), 1.f) << "in the middle of its bounce";
    // Pictures are written only when this environment variable names a folder; an ordinary run
    // skips the step and checks the same things.
    if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
        Ui.SaveScreenshot(std::filesystem::path(folder) / "commerce-gold-bouncing.png");
    }
    Advance(500);
    EXPECT_EQ(goldScale(), 1.f);
    // Starts at 1 because the click that was watched for its bounce has already placed one army.
    // With 3 gold left, two more clicks follow.
    for (int army = 1; army < left; ++army) {
        ClickOn(ours);
    }
    // The deployment entry may still be open after the last click; its Done button is pressed only
    // if it is there.
    if (Ui.Has("Done")) {
        Click("Done");
    }
    // The format uses its one argument twice, so 3 gold left reads as 3 / 3 armies deployed.
    EXPECT_TRUE(Ui.HasTextContaining(fmt::format("{0} / {0} armies deployed", left)));
    EXPECT_TRUE(Ui.Has("0 gold"));

    // A second city was built only when its price could be paid. The expected total takes the
    // territory to have had no city before, in line with the first one having cost the base price
    // of 3.
    const int cities = secondCity ? 2 : 1;
    CommitAndWatch();
    EXPECT_EQ(Standing().Territories.at(ours).NumStructures(StructureType::City), cities);
    ExpectTheMapShowsTheStanding();
    EXPECT_TRUE(Ui.Has(fmt::format("{} gold", SharedUtility::ToCommaString(Gold()))));
}

/// Mods that add to the purchase dialog: one closes it from its hook, one fails, one adds a line.
struct PurchaseScripts final : ClientModScripts {
    void RunHook(const Mod&, ModHook, Object*) override {}
    // The mod's name selects what happens. For Closes the dialog is closed first and a caption is
    // still added to the container afterwards, so the container has to outlive the callback. For
    // Fails the caption is added before false is returned, so a failure leaves content behind that
    // has to go away with the dialog.
    bool RunHookInDialog(const Mod& mod, ModHook, Object& container, std::function<void()> closeDialog) override {
        if (mod.Name == "Closes") {
            closeDialog();
        }
        Caption("Sold by " + mod.Name).AddTo(container);
        return mod.Name != "Fails";
    }
};

// Puts PurchaseScripts in place of the scripts a Live screen would otherwise run. The factory is
// set in the constructor, ahead of the test body and so ahead of Open.
struct ModdedPurchases : TurnBuilding {
    ModdedPurchases() {
        InstalledClientModScripts() = [](Live&) { return std::make_unique<PurchaseScripts>(); };
    }
    // The factory is reached through a function and outlives the fixture, so it is cleared here;
    // otherwise later tests in the same process would run these scripts too.
    ~ModdedPurchases() override { InstalledClientModScripts() = {}; }

    // Needs an opened level, since the mod goes into the running game's links. Mods are only
    // added, so a test that calls this three times ends with all three installed together.
    void AddMod(std::string name) {
        Mod mod;
        // One more than the number of mods present: the first added to a game without mods gets 1,
        // the next 2.
        mod.ID = ModIDType(static_cast<int>(VM().Links.Mods.size()) + 1);
        mod.Name = std::move(name);
        ModCodeFiles code;
        // What the mod does comes from PurchaseScripts, by the mod's name, and not from this code;
        // the entry's file name is that of the purchase dialog's hook.
        code.emplace("Client_PresentCommercePurchaseUI.lua", std::string());
        mod.SetCodeFiles(std::move(code));
        VM().Links.Mods.emplace(mod.ID, mod);
        // Has to follow the emplace, so that whoever listens finds the new mod already in the
        // links.
        Screen()->FireModRefreshEvent();
    }
};

// Opens the dialog after each new mod. The harmless mod comes first, to show that the section
// appears at all before the cases in which the dialog has to vanish.
TEST_F(ModdedPurchases, AModAddsASectionAndMayCloseTheDialogOrFailWithoutHarm) {
    Open(CommerceLevel());
    AddMod("Sells");
    Click(Commerce().GoldContainer);
    EXPECT_TRUE(Ui.Has("Mod: Sells"));
    EXPECT_TRUE(Ui.HasTextContaining("Sold by Sells"));
    Press(KeyCode::Escape);
    Settle();

    // Closed from its hook, while it was still being built: it opens and closes again.
    AddMod("Closes");
    Click(Commerce().GoldContainer);
    Settle();
    EXPECT_EQ(Commerce().PurchaseDialog(), nullptr);

    // A failing hook takes the dialog away; the game goes on.
    AddMod("Fails");
    Click(Commerce().GoldContainer);
    Settle();
    EXPECT_EQ(Commerce().PurchaseDialog(), nullptr);
    EXPECT_FALSE(Ui.HasTextContaining("Sold by"));
    // Clicks once more with the failing mod still installed, to show that the gold button works
    // after a failure and that the game is still building its turn.
    Click(Commerce().GoldContainer);
    Settle();
    EXPECT_TRUE(VM().IsIn(LiveStateKind::BuildingTurn));
}

/// The campaign's commerce level, in which a bot fights on the player's side.
GameTemplate TeamLevel() {
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Comm).Template();
    level.ID = TemplateIDType(900751);
    return level;
}

// Checks a teammate's plans from four sides: as the bot entered them, after a local change, after
// a push from the server, and hidden or viewed through the menu. The number on one territory,
// reinforced, serves as the measure throughout.
TEST_F(TurnBuilding, ATeammatesOrdersShowFadedOnTheMapAndCanBeViewed) {
    Open(TeamLevel());
    std::optional<PlayerIDType> found;
    for (const GamePlayer& player : Values(VM().Links.GameDetails().Players)) {
        // Our own ID is excluded because we are on our own team as well.
        if (player.ID() != Us() && player.Team == VM().Links.RequireUs().Team) {
            found = player.ID();
        }
    }
    ASSERT_TRUE(found);
    const PlayerIDType mate = *found;
    // A reference, so each later check sees the faded orders as they are at that moment and not as
    // they were here.
    const TeammatesFadedOrders& faded = Screen()->FadedOrders();
    // The number drawn on the map, planned deployments included, while latestOn gives the number
    // in the standing. Their difference is what the teammate means to deploy there.
    const auto shownOn = [this](TerritoryIDType id) {
        return VM().MapRender.Territory(id).ArmiesCurrentlyShowing()->NumArmies();
    };
    const auto latestOn = [this](TerritoryIDType id) { return Standing().Territories.at(id).NumArmies.NumArmies(); };

    // The teammate's bot has entered its orders for the turn; they lie faded beneath the player's own.
    Ui.WaitUntil([&] { return faded.CurrentlyDisplayingVisuals().contains(mate); });
    // A copy, because the teammate's stored orders are replaced further down while this list is
    // still the basis for the changed one.
    const OrderList planned = VM().Links.Latest->TeammatesOrders->at(mate).Orders.value();
    const auto moves =
        std::ranges::count_if(planned, [](const OrderPtr& order) { return MapVisual::UsesFadedVisual(*order); });
    // Two are needed: one to drop, and one that stays, so that there is a picture left to compare.
    ASSERT_GE(moves, 2);
    // Kept only to compare addresses later. The picture of the dropped order may be gone by then,
    // so these pointers must not be followed after the change.
    std::vector<const MapVisual*> before;
    for (const auto& visual : faded.CurrentlyDisplayingVisuals().at(mate).List) {
        EXPECT_TRUE(visual->IsInScene() && visual->IsFaded());
        before.push_back(visual.get());
    }
    EXPECT_EQ(std::ssize(before), moves);

    // Its plans change: the last attack is dropped and a deployment added, which shows in the territory's number.
    const TerritoryIDType reinforced = OneOf(mate);
    OrderList changed;
    for (const OrderPtr& order : planned) {
        // Leaves out what the bot itself deployed on this territory, so that only the two
        // deployments added below decide its number. The others are cloned, which keeps the
        // changed list apart from the stored orders.
        if (const auto* deploy = order->TryAs<GameOrderDeploy>(); !deploy || deploy->DeployOn != reinforced) {
            changed.push_back(order->Clone());
        }
    }
    const auto lastMove = std::ranges::find_if(
        changed.rbegin(), changed.rend(), [](const OrderPtr& order) { return MapVisual::UsesFadedVisual(*order); });
    // A reverse iterator's base lies one place after its element, so stepping on once before
    // taking the base gives the element itself. With the last move at index 3, lastMove.base() is
    // index 4 and this expression is index 3. The count of at least two moves guarantees that one
    // is found.
    changed.erase(std::next(lastMove).base());
    // Of two deployments on one territory, the later one counts.
    changed.insert(changed.begin(), std::make_shared<GameOrderDeploy>(mate, 4, reinforced));
    // Also inserted at the front, so the list begins with 9 and then 4. The later of the two is
    // the 4, and the map must show the standing plus 4.
    changed.insert(changed.begin(), std::make_shared<GameOrderDeploy>(mate, 9, reinforced));
    // Saved under the teammate's ID, as the bot's own orders would be; the refresh that follows
    // makes the screen pick them up.
    VM().Links.SinglePlayerGameOpt->SaveNewInProgressOrders(mate, changed);
    VM().Refresh();
    Ui.WaitUntil([&] { return std::ssize(faded.CurrentlyDisplayingVisuals().at(mate).List) == moves - 1; });
    Settle();
    EXPECT_EQ(shownOn(reinforced), latestOn(reinforced) + 4);
    // The pictures of the orders that stayed are the ones that were drawn already.
    const auto& after = faded.CurrentlyDisplayingVisuals().at(mate).List;
    // The order dropped was the last of the moves, so the remaining pictures line up index by
    // index with the first ones noted before.
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].get(), before[i]);
    }

    // Orders pushed by the server replace them in the same way.
    OrderList pushed = changed;
    // Takes away the deployment of 9 that stood first. The 4 remains, so the number on the map
    // must not change although the list is one order shorter.
    pushed.erase(pushed.begin());
    // One above the revision held now, which marks the pushed orders as newer; the check below
    // expects the player's record to take over this number.
    const int revision = VM().Links.GameDetails().Players.at(mate).OrdersRevision + 1;
    Screen()->GotTeammatesOrdersFromSocket({{mate, TeammateOrders{.OrderRevision = revision, .Orders = pushed}}});
    Settle();
    EXPECT_EQ(VM().Links.GameDetails().Players.at(mate).OrdersRevision, revision);
    EXPECT_EQ(VM().Links.Latest->TeammatesOrders->at(mate).Orders->size(), pushed.size());
    EXPECT_EQ(shownOn(reinforced), latestOn(reinforced) + 4);
    EXPECT_EQ(faded.CurrentlyDisplayingVisuals().at(mate).List.size(), after.size());
    // The expected number of rows in the viewing state is taken from this list, so it has to
    // follow the push.
    changed = pushed;

    // The menu hides them and shows them again, and stays open while the player switches.
    Click(Screen()->MenuBtn);
    Click("Hide Teammates Orders");
    Settle();
    EXPECT_TRUE(faded.CurrentlyDisplayingVisuals().empty());
    // Hiding takes away the planned armies as well as the pictures, so the number falls back to
    // that of the standing.
    EXPECT_EQ(shownOn(reinforced), latestOn(reinforced));
    Click("Show Teammates Orders");
    Settle();
    EXPECT_EQ(shownOn(reinforced), latestOn(reinforced) + 4);
    EXPECT_TRUE(Ui.Has("Hide Teammates Orders"));
    Press(KeyCode::Escape);
    Settle();

    // Viewing them lists them, as the teammate's popup does for a signed-in player; Resume returns to the turn.
    const TeammateOrders plans = VM().Links.Latest->TeammatesOrders->at(mate);
    // The state is entered before it is given orders to show. The plans were copied beforehand, so
    // they do not depend on what the change of state does to the links.
    VM().ChangeState(VM().ViewingTeammateOrders());
    VM().ViewingTeammateOrders().ShowOrders(mate, plans);
    Settle();
    ASSERT_TRUE(VM().IsIn(LiveStateKind::ViewingTeammateOrders));
    EXPECT_EQ(Screen()->OrdersList->RowCount(), changed.size());
    EXPECT_TRUE(Ui.HasTextContaining("Viewing the orders of"));
    Click("Resume");
    Settle();
    EXPECT_TRUE(VM().IsIn(LiveStateKind::BuildingTurn));
    EXPECT_EQ(shownOn(reinforced), latestOn(reinforced) + 4);

    // After the turn is played the map shows what the engine made of it, and what the teammate plans next.
    CommitAndWatch();
    // The bot plans again for the new turn, so its deployments are counted in here. After they are
    // hidden below, the same check runs without them.
    ExpectTheMapShowsTheStanding(/*withTeammatesDeployments=*/true);
    // The cards that the turn brought are shown first.
    Press(KeyCode::Escape);
    Settle();
    Click(Screen()->MenuBtn);
    Click("Hide Teammates Orders");
    Settle();
    ExpectTheMapShowsTheStanding();
}

// Without a base cost the dialog offers no city button. StartBuildingCities is therefore called
// directly, to show that the mode itself refuses and not just that its button is absent.
TEST_F(TurnBuilding, WithoutACityPriceGoldBuysOnlyArmies) {
    GameTemplate level = CommerceLevel();
    level.CommerceCityBaseCost.reset();
    Open(level);
    Click(Commerce().GoldContainer);
    EXPECT_TRUE(Ui.HasTextContaining("Armies are automatically purchased as you deploy."));
    EXPECT_FALSE(Ui.Has("Build cities"));
    Commerce().StartBuildingCities();
    EXPECT_FALSE(Commerce().IsBuildingCities());
}

TEST_F(TurnBuilding, LocalDeploymentsListWhatIsLeftOfEachBudgetUntilAllArePlaced) {
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Fog).Template();
    level.ID = TemplateIDType(900051);
    level.LocalDeployments = true;
    Open(level);
    // A reference to the live tracker, so FullyDeployed further down reflects the order entered in
    // between; free and total are plain values taken before it.
    const PlayerIncomeTracker& tracker = VM().BuildingTurn().Deploying.IncomeTracker;
    const auto [free, total] = tracker.FreeProgress();
    ASSERT_GT(total, 0);
    EXPECT_TRUE(Ui.HasTextContaining(fmt::format("{} / {} anywhere", free, total)));

    // The level's income is free to go anywhere, and goes on one territory.
    const TerritoryIDType ours = OneOf(Us());
    ClickOn(ours);
    // Asks for more than the income. The entry is cut to what is available, as the full deployment
    // checked below confirms, so tests can place everything without knowing the amount.
    Fill(Screen()->Entry().Slider()->ArmiesBox, "99");
    Click("Done");
    ASSERT_TRUE(tracker.FullyDeployed());
    EXPECT_TRUE(Ui.HasTextContaining("Fully deployed"));
    EXPECT_FALSE(Ui.HasTextContaining("anywhere"));
}

// Compares the armies still available on a territory before and after two attacks that differ in
// how their number is meant.
TEST_F(TurnBuilding, APercentageAttackReservesNoArmiesOfItsTerritory) {
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Fog).Template();
    level.ID = TemplateIDType(900051);
    Open(level);
    const TerritoryIDType ours = OneOf(Us());
    // The first neighbour will do, whoever owns it, since only the attacking side's armies are
    // examined.
    const TerritoryIDType next = Keys(Map().Territories.at(ours).ConnectedTo).front();
    BuildingTurnState& building = VM().BuildingTurn();
    const Armies before = building.ArmiesAvailableForUseOn(ours, /*forAirlift=*/true);
    ASSERT_GT(before.NumArmies(), 0);

    // Half of whatever stands there when the attack goes: none of it is spoken for now, though "50" is in the order.
    building.InsertOrder(std::make_shared<GameOrderAttackTransfer>(Us(), ours, next, AttackTransferEnum::Attack,
                                                                   /*byPercent=*/true, Armies(50)));
    EXPECT_EQ(building.ArmiesAvailableForUseOn(ours, true).NumArmies(), before.NumArmies());
    // Removes the percentage attack, so the next figure shows the effect of the second order
    // alone.
    building.DeleteOrder(building.Orders().front());
    building.InsertOrder(std::make_shared<GameOrderAttackTransfer>(Us(), ours, next, AttackTransferEnum::Attack,
                                                                   /*byPercent=*/false, Armies(1)));
    // A fixed number is set aside at once: of 5 available armies, 4 are left after an attack with
    // 1, where the attack by percentage left all 5.
    EXPECT_EQ(building.ArmiesAvailableForUseOn(ours, true).NumArmies(), before.NumArmies() - 1);
}

// Leaves a save pending, plays the turn before it is due, changes the new turn and then lets
// enough time pass for a save. What is stored must belong to the new turn.
TEST_F(TurnBuilding, AChangeInANewTurnIsSavedThoughTheLastTurnsSaveWasStillWaiting) {
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Fog).Template();
    level.ID = TemplateIDType(900051);
    Open(level);
    const GameIDType game = VM().Links.GameID;
    const TerritoryIDType ours = OneOf(Us());
    Click("Deploy");
    ClickOn(ours);
    // Taken just before the change that sets off the save, so the time measured later is, if
    // anything, slightly too long and the check on it errs on the strict side.
    const double changed = TimeZk::Monotonic().TotalSeconds();
    Fill(Screen()->Entry().Slider()->ArmiesBox, "99");
    Click("Done");
    // Committed and watched before the turn's save is due, which then finds the turn gone.
    Click(Screen()->BuildingTurnCurrentStatus->CommitButton());
    Click("Yes, I don't need to attack this turn");
    Ui.WaitUntil([this] { return VM().IsIn(LiveStateKind::WatchingLatestTurn); });
    Press(KeyCode::A);
    Ui.WaitUntil([this] { return VM().IsIn(LiveStateKind::BuildingTurn); });
    // Exactly one turn has been played, so the save looked at below should carry the number 1.
    ASSERT_EQ(VM().Links.GameDetails().NumberOfTurns, 1);

    ClickOn(OneOf(Us()));
    // The test means something only if this much of the turn passed in under five seconds. If it
    // took longer, the first save could already have been written, and the assertion says so
    // instead of passing without proof.
    ASSERT_LT(TimeZk::Monotonic().TotalSeconds() - changed, 5.0) << "The first turn's save is no longer waiting";
    ASSERT_EQ(VM().BuildingTurn().Orders().size(), 1u);
    Advance(6000);
    ASSERT_TRUE(BuildingTurnPersister::HasOrdersInLocalStorage(game));
    const Bytes saved = VM().Persister().SaveState();
    // The stored turn, after the mark and the version that wrote it, is the new one.
    BinaryIO reader = BinaryIO::Reader(saved);
    // The reads have to follow the order of the stored fields: a four-byte mark, a two-byte
    // version, then the turn's number. Each read moves the reader on, so none can be left out.
    EXPECT_EQ(reader.Read<int>(), -1000);
    EXPECT_EQ(reader.Read<std::uint16_t>(), Serializer::CurrentVersion);
    EXPECT_EQ(reader.Read<int>(), 1);
}

// The orders being built are kept with the version that wrote them: those of the releases before, which began with
// the turn, come back; those of a newer build, or damaged, are set aside for it rather than read short or lost.
TEST_F(TurnBuilding, KeptOrdersAreReadByTheirVersionAndSetAsideWhenTheyCannotBe) {
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Fog).Template();
    level.ID = TemplateIDType(900051);
    Open(level);
    const TerritoryIDType ours = OneOf(Us());
    Click("Deploy");
    ClickOn(ours);
    // Exactly 2, because the stored file from an earlier release that is read below holds the same
    // deployment and the two are compared.
    Fill(Screen()->Entry().Slider()->ArmiesBox, "2");
    Click("Done");
    Advance(6000);
    // The bucket and key are addressed directly, so the test can put any bytes where the persister
    // looks for its own.
    const auto bucket = LocalStorageVM::PlayerSpecificBucket();
    const std::string key = "Persister_" + VM().Links.GameID.ToString();
    const Bytes saved = bucket->Get<Bytes>(key).value();
    // The header is six bytes, low byte first: the mark -1000 as 18 FC FF FF, then version 208 as
    // D0 00. A change of the serializer's version changes these bytes and fails here.
    ASSERT_EQ(Bytes(saved.begin(), saved.begin() + 6), test::Hex("18 FC FF FF D0 00"));
    // Without its header the state begins with the turn, which is the form that earlier releases
    // stored.
    const Bytes before(saved.begin() + 6, saved.end());
    Bytes newer = saved;
    // Index 4 is the low byte of the version, right after the four bytes of the mark, so the state
    // now claims version 209, one more than this build writes.
    newer[4] = 0xD1;

    // Stores the given bytes, empties the turn and restores. The emptying matters: without it the
    // order already in the turn would be counted as if it had been read back.
    const auto restored = [&](const Bytes& state) {
        bucket->SetValue(key, state);
        VM().BuildingTurn().LoadOrders({});
        VM().Persister().CheckRestoreFromLocalStorage();
        return VM().BuildingTurn().Orders().size();
    };
    EXPECT_EQ(restored(before), 1u);
    EXPECT_EQ(bucket->Get<Bytes>(key), before) << "kept until the next save";
    // The same orders as a build of the first release kept them, before they were marked.
    const Bytes older =
        engine::ReadWholeFile(test::SourceDir() / "tests/client/live/kept/release-208-2026-12-31/Persister.bytes");
    ASSERT_EQ(restored(older), 1u);
    const auto* deploy = OrdersOf(VM().BuildingTurn().Orders()).front()->TryAs<GameOrderDeploy>();
    ASSERT_NE(deploy, nullptr);
    EXPECT_EQ(deploy->DeployOn, ours);
    EXPECT_EQ(deploy->NumArmies, 2);
    // Two ways to be unreadable: a version that is too new, and a valid header followed by a
    // single byte where the turn's four-byte number should begin. Both must give no orders and be
    // kept byte for byte under the Damaged_ key.
    for (const Bytes& unreadable : {newer, test::Hex("18 FC FF FF D0 00 01")}) {
        EXPECT_EQ(restored(unreadable), 0u);
        // Asked of a bucket that has not seen the key, as each bucket remembers what it wrote.
        EXPECT_FALSE(LocalStorageVM::PlayerSpecificBucket()->ValueExists(key));
        EXPECT_EQ(LocalStorageVM::PlayerSpecificBucket()->Get<Bytes>("Damaged_" + key), unreadable);
    }
    EXPECT_THAT(SetAsideValues::Message(), testing::HasSubstr("set aside"));
}

/// The turn's phases at each size.
struct TurnBuildingAtEachSize : TurnBuilding, testing::WithParamInterface<engine::ScreenInfo> {
    // Resizes before the test body runs, so the level is opened and laid out at this size from the
    // start and not adapted to it afterwards.
    TurnBuildingAtEachSize() { Ui.Resize(GetParam()); }
};

// Walks forward and back through the phases by button and by key, and checks that the bar's label
// and balloons depend on the phase alone and not on the way it was reached.
TEST_P(TurnBuildingAtEachSize, StepsBackFromCommittingToTheAttackPhaseAsItWasShown) {
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Fog).Template();
    level.ID = TemplateIDType(900051);
    Open(level);
    PlayingCurrentStatus& status = *Screen()->BuildingTurnCurrentStatus->PlayingContainer;
    // Packs the label and both balloons into one value, so the state of the attack phase can be
    // kept and compared as a whole after the way back.
    const auto shown = [&status] {
        return std::tuple(status.DeployLabel->Text(), status.DeploymentBalloon->IsOpenOrOpening(),
                          status.AttackTransferBalloon->IsOpenOrOpening());
    };
    Click("Deploy");
    const TerritoryIDType ours = OneOf(Us());
    ClickOn(ours);
    Fill(Screen()->Entry().Slider()->ArmiesBox, "99");
    Click("Done");
    Click("Attack/Transfer");
    const auto attacking = shown();
    ASSERT_THAT(std::get<0>(attacking), testing::HasSubstr("armies deployed"));
    EXPECT_FALSE(std::get<1>(attacking));
    EXPECT_TRUE(std::get<2>(attacking));

    // A goes one phase on, from attacking to confirming, and Q goes one back.
    Press(KeyCode::A);
    ASSERT_TRUE(VM().BuildingTurn().Confirmation.IsCurrent());
    ASSERT_THAT(status.DeployLabel->Text(), testing::HasSubstr("Please review your orders"));
    Press(KeyCode::Q);
    ASSERT_TRUE(VM().BuildingTurn().AttackTransfer.IsCurrent());
    EXPECT_EQ(shown(), attacking);

    // Back at the deploy phase with every army placed, no balloon asks for them; taking one back asks again.
    Click("Deploy");
    ASSERT_TRUE(VM().BuildingTurn().Deploying.IsCurrent());
    Settle();
    EXPECT_FALSE(status.DeploymentBalloon->IsOpenOrOpening());
    const int placed = VM().BuildingTurn().Deploying.IncomeTracker.TotalArmiesDeployed();
    ClickOn(ours);
    // One less than was placed, entered for the same territory, changes that deployment instead of
    // adding to it. With 5 placed, 4 stay and 1 is left over, which is reason enough for the
    // balloon.
    Fill(Screen()->Entry().Slider()->ArmiesBox, std::to_string(placed - 1));
    Click("Done");
    ASSERT_TRUE(VM().BuildingTurn().Deploying.IsCurrent());
    Settle();
    EXPECT_TRUE(status.DeploymentBalloon->IsOpenOrOpening());
}

TEST_P(TurnBuildingAtEachSize, ATeammatesTerritoryAndOneThatDiplomacyProtectsAskBeforeTheAttackDialog) {
    GameTemplate level = TeamLevel();
    // A diplomacy card, which nobody holds yet.
    const CardGames every = test::EveryCardInHand();
    const CardIDType diplomacy = CardType::Diplomacy.CardID;
    level.Cards = CardGames{{diplomacy, every.at(diplomacy)}};
    // No pieces are handed out at the start, so the card exists in the game's settings while the
    // only one in effect is the one added by hand later on.
    level.Cards.at(diplomacy)->InitialPieces = 0;
    Open(level);
    const GamePlayer& us = VM().Links.RequireUs();
    std::optional<PlayerIDType> mate;
    std::optional<PlayerIDType> foe;
    for (const GamePlayer& player : Values(VM().Links.GameDetails().Players)) {
        if (player.ID() != us.ID()) {
            (player.Team == us.Team ? mate : foe) = player.ID();
        }
    }
    ASSERT_TRUE(mate && foe);
    // Two neighbours of one of ours, handed to the teammate and to an opponent where the player sees them.
    const TerritoryIDType ours = OneOf(Us());
    const std::vector<TerritoryIDType> next = SharedUtility::ToVector(Keys(Map().Territories.at(ours).ConnectedTo));
    ASSERT_GE(next.size(), 2u);
    // The two neighbours are written into both the latest standing and the one of the turn being
    // built, so that code reading either finds the same owner, the same 3 armies and no fog.
    for (const auto& [id, owner] : {std::pair(next[0], *mate), std::pair(next[1], *foe)}) {
        for (GameStanding* standing :
             {&*VM().Links.Latest->LatestStanding, VM().BuildingTurn().BuildingStanding.get()}) {
            TerritoryStanding& territory = standing->Territories.at(id);
            territory.OwnerPlayerID = owner;
            territory.NumArmies = Armies(3);
            territory.FogLevel = StandingFogLevel::Visible;
        }
    }
    // Comes after both standings are written, so the map redraws the two territories from their
    // new contents.
    VM().Standing().FireUpdateTerritories({next[0], next[1]}, true);
    const std::optional toMate = std::pair(ours, next[0]);
    const std::optional toFoe = std::pair(ours, next[1]);
    const auto screenshot = [this](const std::string& name) {
        // The size is part of the file name, so the desktop and phone runs do not overwrite each
        // other's pictures.
        if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
            Ui.SaveScreenshot(std::filesystem::path(folder) /
                              fmt::format("{}-{}x{}.png", name, GetParam().Size.x, GetParam().Size.y));
        }
    };
    // The first click chooses the source and the second the target. The pointer is left on the
    // target, which the check on the dialog's position relies on.
    const auto ask = [&](std::pair<TerritoryIDType, TerritoryIDType> move) {
        ClickOn(move.first);
        ClickOn(move.second);
        Settle();
    };
    // A question about a target stands beside the pointer that chose it, clear of the target itself.
    const auto besideThePointer = [](const Dialog& dialog) {
        const Vector2 pointer = engine::Input().MousePosition();
        const Rect shown = dialog.Owner().RectTransform().ScreenRect();
        EXPECT_FALSE(shown.Contains(pointer));
        // Measures from the pointer to the nearer of the dialog's two horizontal edges. With the
        // pointer at 300 and the dialog from 320 to 450 the distance is 20, which passes; from 345
        // upwards it would fail.
        EXPECT_LT(std::min(std::abs(shown.Y - pointer.y), std::abs(shown.YMax() - pointer.y)), 40.f);
    };
    Click("Attack/Transfer");

    // The teammate's: Cancel orders nothing, Attack and Transfer open the dialog with the box ticked or not.
    const std::string mateName = Map().Territories.at(toMate->second).Name;
    ask(*toMate);
    ASSERT_TRUE(Showing<AttackTeammatesDialog>());
    EXPECT_TRUE(Ui.HasTextContaining(mateName + " is owned by your teammate.  Do you want to attack your teammate or "
                                                "transfer to them?"));
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    besideThePointer(*Showing<AttackTeammatesDialog>());
    screenshot("live-attack-teammates");
    Click(Showing<AttackTeammatesDialog>()->CancelBtn);
    Settle();
    EXPECT_FALSE(Showing<AttackTeammatesDialog>());
    EXPECT_EQ(Screen()->Entry().AttackDialog(), nullptr);
    EXPECT_TRUE(VM().BuildingTurn().Orders().empty());
    // Each answer closes the question, so it is asked anew for both. The attack dialog must be
    // closed at the end of a round, or the next two clicks would meet it still open.
    for (const bool attack : {true, false}) {
        ask(*toMate);
        ASSERT_TRUE(Showing<AttackTeammatesDialog>());
        Click(attack ? Showing<AttackTeammatesDialog>()->AttackBtn : Showing<AttackTeammatesDialog>()->TransferBtn);
        Settle();
        ASSERT_NE(Screen()->Entry().AttackDialog(), nullptr);
        EXPECT_EQ(Screen()->Entry().AttackDialog()->GetAttackTeammatesBox(), attack);
        Screen()->Entry().CloseAttackDialogIfOpen();
        Settle();
    }

    // An opponent whom a diplomacy card protects: the warning names both players and the card's last turn.
    ActiveCard peace{.ExpiresAfterTurn = 3,
                     .Card = std::make_shared<GameOrderPlayCardDiplomacy>(CardInstanceIDType(), *foe, us.ID(), *foe)};
    // The turn shown to players is worked out by the card itself from the settings, so the
    // expected text uses that result and not the raw 3.
    const int until = peace.ExpiresAfterTurnForDisplay(*VM().Links.Settings);
    VM().Links.Latest->LatestStanding->ActiveCards.push_back(peace);
    ask(*toFoe);
    ASSERT_TRUE(Showing<DiplomacyDialog>());
    EXPECT_TRUE(Ui.HasTextContaining(
        fmt::format("Due to the diplomacy card that was played by {}, you cannot attack {} until turn {}.",
                    VM().Links.PlayerName(*foe), VM().Links.PlayerName(*foe), until)));
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    besideThePointer(*Showing<DiplomacyDialog>());
    screenshot("live-diplomacy-warning");
    // The warning does not forbid the attack: going on from it leads to the usual attack dialog.
    Click(Showing<DiplomacyDialog>()->AttackBtn);
    Settle();
    EXPECT_FALSE(Showing<DiplomacyDialog>());
    ASSERT_NE(Screen()->Entry().AttackDialog(), nullptr);
    screenshot("live-diplomacy-attack");
}

TEST_P(TurnBuildingAtEachSize, TheInspectorLeavesThePhasesInReach) {
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Fog).Template();
    level.ID = TemplateIDType(900051);
    Open(level);
    PlayingCurrentStatus& bar = *Screen()->BuildingTurnCurrentStatus->PlayingContainer;
    Click(bar.Phase_Inspect);
    ClickOn(OneOf(Us()));
    ASSERT_TRUE(Screen()->Inspector()->Manager().IsOpen());
    // Gives the description time to finish opening, so the layout check and the picture see its
    // final place.
    Advance(500);
    EXPECT_FALSE(bar.InspectBalloon->IsOpenOrOpening()) << "the description stands where it pointed";
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
        Ui.SaveScreenshot(std::filesystem::path(folder) /
                          fmt::format("live-inspector-{}x{}.png", GetParam().Size.x, GetParam().Size.y));
    }
    // Another phase is chosen with the description open, and puts it away.
    for (const ButtonRef& phase : {bar.Phase_Deploy, bar.Phase_Attack, bar.Phase_Inspect}) {
        // Asks what a click on the middle of each phase button would really hit. It must lie
        // within the bar; if the description covered the button, the failure names the object in
        // the way.
        const Object* under = HitTest(phase->RectTransform().ScreenRect().Center());
        EXPECT_TRUE(under && under->GetInParents<PlayingCurrentStatus>()) << (under ? under->Path() : "nothing");
    }
    Click(bar.Phase_Deploy);
    EXPECT_TRUE(VM().BuildingTurn().Deploying.IsCurrent());
    // The description goes away through the change of phase alone; nothing here closes it
    // explicitly.
    EXPECT_FALSE(Screen()->Inspector()->Manager().IsOpen());
}

// A bonus clicked during the inspect step must only be described. The empty order list proves that
// no pick was made by the way.
TEST_P(TurnBuildingAtEachSize, WhilePickingTheInspectStepDescribesABonusWithoutPickingAnything) {
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Wst).Template();
    level.ID = TemplateIDType(900056);
    Open(level);
    ASSERT_TRUE(VM().Links.IsDistributing());
    PickingCurrentStatus& bar = *Screen()->BuildingTurnCurrentStatus->PickingContainer;
    Click(bar.Phase_Inspect);
    Settle();
    EXPECT_TRUE(bar.InspectBalloon->IsOpenOrOpening()) << "it says how to look";
    ASSERT_FALSE(VM().MapRender.BonusLinks().empty());
    BonusLinkSvgObjectVM& link = *VM().MapRender.BonusLinks().front();
    // The link's click is raised on the view model, so the test does not depend on where the link
    // is drawn or on what overlaps it.
    link.InvokeClick();
    Settle();
    ASSERT_TRUE(Screen()->Inspector()->Manager().IsOpen());
    EXPECT_TRUE(Ui.HasTextContaining(LiveInspector::BonusText(VM().Links, link.Bonus().ID)));
    EXPECT_TRUE(VM().BuildingTurn().Orders().empty());
    // The description opens over the balloon, which stands aside until it is put away.
    EXPECT_FALSE(bar.InspectBalloon->IsOpenOrOpening());
    Advance(500);
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    const Object* under = HitTest(bar.Phase_Picking->RectTransform().ScreenRect().Center());
    EXPECT_TRUE(under && under->GetInParents<PickingCurrentStatus>()) << (under ? under->Path() : "nothing");
    if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
        Ui.SaveScreenshot(std::filesystem::path(folder) /
                          fmt::format("live-picking-bonus-{}x{}.png", GetParam().Size.x, GetParam().Size.y));
    }
    Press(KeyCode::Escape);
    Settle();
    ASSERT_FALSE(Screen()->Inspector()->Manager().IsOpen());
    EXPECT_TRUE(bar.InspectBalloon->IsOpenOrOpening());
}

// Zooms out, then describes one territory after another and checks each time that both zoom
// buttons could still be clicked.
TEST_P(TurnBuildingAtEachSize, TheInspectorLeavesTheZoomButtonsInReach) {
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Fog).Template();
    level.ID = TemplateIDType(900052);
    Open(level);
    Click(Screen()->BuildingTurnCurrentStatus->PlayingContainer->Phase_Inspect);
    const Object& container = *Screen()->MagnifyingButtonsContainer;
    const MagnifyingButtons* zoom = container.GetInChildren<MagnifyingButtons>();
    // Narrow screens end the test here, once it is shown that the buttons are hidden.
    if (GetParam().Size.x < 600) {
        // A phone pinches, and its panels leave the map no room for the buttons.
        EXPECT_FALSE(container.IsActiveInHierarchy());
        return;
    }
    ASSERT_TRUE(zoom && container.IsActiveInHierarchy());
    // The whole map in view, so that some territories stand by the buttons.
    for (int press = 0; press < 3; ++press) {
        // Each press is given a second to finish zooming, so the presses add up and the screen
        // points read afterwards are final.
        Click(zoom->MinusButton);
        Advance(1000);
    }
    // Every territory that shows is described in turn, wherever its description stands.
    int described = 0;
    std::optional<std::pair<float, Vector2>> nearest;
    const Vector2 buttons = zoom->Panel->RectTransform().ScreenRect().Center();
    for (const auto& [id, territory] : Map().Territories) {
        const std::optional<Vector2> point = Screen()->Map().ScreenPointOf(id);
        const Object* hit = point ? HitTest(*point) : nullptr;
        // Only points where the map itself is on top are used. A territory outside the view has no
        // point or hits nothing, and one behind a panel hits that panel.
        if (!hit || hit->Name() != "MapArea") {
            continue;
        }
        Ui.ClickAt(*point);
        Settle();
        if (!Screen()->Inspector()->Manager().IsOpen()) {
            continue;
        }
        ++described;
        // Remembers the described territory closest to the buttons for the picture at the end. The
        // empty case is tested first, so the distance is read only once there is one.
        if (const float away = glm::distance(*point, buttons); !nearest || away < nearest->first) {
            nearest = {away, *point};
        }
        for (const ButtonRef& button : {zoom->PlusButton, zoom->MinusButton}) {
            const Object* under = HitTest(button->RectTransform().ScreenRect().Center());
            EXPECT_TRUE(under && under->GetInParents<MagnifyingButtons>())
                << territory.Name << " covers them with " << (under ? under->Path() : "nothing");
        }
        // Closed before the next territory is tried, since an open description could cover the
        // next point and make it look hidden.
        Screen()->Inspector()->Manager().Deselect();
        Settle();
    }
    EXPECT_GT(described, 5);
    if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS"); folder && nearest) {
        Ui.ClickAt(nearest->second);
        Settle();
        Ui.SaveScreenshot(std::filesystem::path(folder) / "live-inspector-by-the-zoom-buttons.png");
    }
}

// The names follow the order of the values: index 0 is the desktop screen, anything else the
// phone. A size added to the list needs a name of its own, as test names within a suite must be
// unique.
INSTANTIATE_TEST_SUITE_P(BothSizes, TurnBuildingAtEachSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const auto& info) { return info.index == 0 ? "Desktop" : "Phone"; });

// The second click falls where the dialog is just opening. It must count as a quick confirmation
// of the order, not as a click on the map or on whatever part of the dialog lies there.
TEST_F(TurnBuilding, ASecondQuickClickWhereTheAttackDialogOpenedEntersTheOrder) {
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Fog).Template();
    level.ID = TemplateIDType(900051);
    Open(level);
    const TerritoryIDType ours = OneOf(Us());
    const TerritoryIDType next = Keys(Map().Territories.at(ours).ConnectedTo).front();
    Click("Attack/Transfer");
    ClickOn(ours);
    ClickOn(next);
    AttackTransferDialog* dialog = Screen()->Entry().AttackDialog();
    ASSERT_NE(dialog, nullptr);
    // Nothing may settle between the click on the target and the next one. Once the dialog had
    // finished opening, the click below would no longer be an early one.
    ASSERT_TRUE(dialog->IsOpening());
    EXPECT_TRUE(Ui.HasTextContaining(Map().Territories.at(ours).Name));
    EXPECT_TRUE(Ui.HasTextContaining(Map().Territories.at(next).Name));

    Ui.ClickAt(Screen()->Map().ScreenPointOf(next).value());
    Settle();
    EXPECT_THAT(Logging::GetBuffer(), testing::HasSubstr("Detected early double click"));
    EXPECT_EQ(Screen()->Entry().AttackDialog(), nullptr);
    ASSERT_EQ(VM().BuildingTurn().Orders().size(), 1u);
    const auto& move = VM().BuildingTurn().Orders().front()->Order->As<GameOrderAttackTransfer>();
    EXPECT_EQ(move.AttackTransfer, AttackTransferEnum::AttackTransfer);
    // The same number stands on both sides, so this holds only when no armies remain available:
    // the order took them all. With 5 sent and 0 left it reads 5 = 0 + 5; with 1 left it would
    // read 5 = 1 + 5 and fail.
    EXPECT_EQ(move.NumArmies.NumArmies(),
              VM().BuildingTurn().ArmiesAvailableForUseOn(ours, false).NumArmies() + move.NumArmies.NumArmies());
}

TEST_F(TurnBuilding, PicksAreMadeOnlyWhilePickingAndStopAtTheMostThatCount) {
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Wst).Template();
    level.ID = TemplateIDType(900055);
    Open(level);
    ASSERT_TRUE(VM().Links.IsDistributing());
    std::vector<TerritoryIDType> pickable;
    for (const TerritorySvgObjectVM* territory : Values(VM().MapRender.Territories())) {
        if (territory->CurrentlyFilledForPlayerID == TerritoryStanding::AvailableForDistribution) {
            pickable.push_back(territory->TerritoryID);
        }
    }
    const int most = VM().Links.GameDetails().MaximumPicks(Standing());
    // One more than the limit is needed, because the pick after the last allowed one uses
    // pickable[most].
    ASSERT_GT(std::ssize(pickable), most);
    PickingCurrentStatus& bar = *Screen()->BuildingTurnCurrentStatus->PickingContainer;

    // Every sixth click on a territory that cannot be picked says which can.
    TerritoryIDType taken = pickable[0];
    for (const auto& [id, territory] : Standing().Territories) {
        if (!SharedUtility::Contains(pickable, id) && !territory.NumArmies.Fogged()) {
            taken = id;
        }
    }
    ASSERT_NE(taken, pickable[0]);
    for (int click = 1; click <= 6; ++click) {
        ClickOn(taken);
        // The first five clicks must stay silent, so the expected value is true for the sixth
        // alone.
        EXPECT_EQ(AlertText().has_value(), click == 6) << click;
    }
    Press(KeyCode::Escape);
    Settle();

    // Looking describes the territory clicked, and picking closes the description.
    Click(bar.Phase_Inspect);
    ClickOn(pickable[0]);
    EXPECT_EQ(Screen()->OrdersList->RowCount(), 0u);
    ASSERT_NE(Screen()->Inspector(), nullptr);
    EXPECT_TRUE(Screen()->Inspector()->Manager().IsOpen());
    EXPECT_TRUE(Ui.HasTextContaining(VM().Links.Map->Territories.at(pickable[0]).Name));
    // A bonus is described too.
    ASSERT_FALSE(VM().MapRender.BonusLinks().empty());
    BonusLinkSvgObjectVM& link = *VM().MapRender.BonusLinks().front();
    link.InvokeClick();
    Settle();
    EXPECT_TRUE(Screen()->Inspector()->Manager().IsOpen());
    EXPECT_TRUE(Ui.HasTextContaining(LiveInspector::BonusText(VM().Links, link.Bonus().ID)));
    EXPECT_EQ(Screen()->OrdersList->RowCount(), 0u);
    // Escape puts the description away, and leaves the game where it is.
    Press(KeyCode::Escape);
    Settle();
    ASSERT_NE(Screen(), nullptr) << "Escape left the game";
    EXPECT_FALSE(Screen()->Inspector()->Manager().IsOpen());
    link.InvokeClick();
    Settle();
    EXPECT_TRUE(Screen()->Inspector()->Manager().IsOpen());
    Click(bar.Phase_Picking);
    EXPECT_FALSE(Screen()->Inspector()->Manager().IsOpen());
    // The highlight is checked before each pick, so it must stay off until the limit is reached.
    // With a limit of 3 it is off at 0, 1 and 2 picks and on after the third.
    for (int pick = 0; pick < most; ++pick) {
        EXPECT_FALSE(bar.HighlightConfirm->IsActiveSelf());
        ClickOn(pickable[pick]);
    }
    EXPECT_EQ(std::ssize(VM().BuildingTurn().Orders()), most);
    EXPECT_TRUE(bar.HighlightConfirm->IsActiveSelf());
    // One pick too many is refused: the number of orders stays as it was, and the bar bounces as
    // its only answer.
    ClickOn(pickable[most]);
    EXPECT_EQ(std::ssize(VM().BuildingTurn().Orders()), most);
    EXPECT_TRUE(bar.IsBouncing());

    // Z commits only from the confirmation that A leads to.
    Press(KeyCode::Z);
    Settle();
    EXPECT_TRUE(VM().Links.IsDistributing());
    Press(KeyCode::A);
    Press(KeyCode::Z);
    Ui.WaitUntil([this] { return !VM().Links.IsDistributing(); }, TimeSpan::FromSeconds(60));
}

TEST_F(TurnBuilding, EachPhaseOfThePlayingBarHasItsBalloonAndItsGlowFades) {
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Fog).Template();
    level.ID = TemplateIDType(900051);
    Open(level);
    PlayingCurrentStatus& bar = *Screen()->BuildingTurnCurrentStatus->PlayingContainer;
    // The order is inspecting, deploying, attacking; all the tuples below are read that way.
    // Comparing the three at once also proves that no second balloon is open.
    const auto open = [&bar] {
        return std::tuple(bar.InspectBalloon->IsOpenOrOpening(), bar.DeploymentBalloon->IsOpenOrOpening(),
                          bar.AttackTransferBalloon->IsOpenOrOpening());
    };
    const auto glow = [&bar](TakingTurnPhase phase) { return bar.Glows().Opacity(static_cast<int>(phase)); };
    ASSERT_TRUE(VM().BuildingTurn().Deploying.IsCurrent());
    EXPECT_EQ(open(), std::tuple(false, true, false));
    EXPECT_EQ(glow(TakingTurnPhase::Deploying), 1.f);
    EXPECT_EQ(glow(TakingTurnPhase::Inspecting), 0.f);
    EXPECT_THAT(bar.DeploymentBalloon->Label->Text(), testing::HasSubstr("Click on a territory you own"));
    EXPECT_THAT(bar.DeployLabel->Text(), testing::HasSubstr("armies deployed"));
    // Ctrl+A selects the text of a box, and is no phase key even while no box has the focus.
    Press(KeyCode::A, {.Control = true});
    Settle();
    EXPECT_TRUE(VM().BuildingTurn().Deploying.IsCurrent());
    // Nor when the window saw no Control key of its own go down, only the key's word that it was held: a quick
    // Ctrl+A on a resting loop comes and goes in one frame, and a Control held as the window got the focus is unseen.
    Ui.Send(RawKey{.Key = KeyCode::A, .Held = {.Control = true}});
    Ui.Send(RawKey{.Key = KeyCode::A, .Down = false});
    Settle();
    EXPECT_TRUE(VM().BuildingTurn().Deploying.IsCurrent());

    // It points down at its button from over the bar, and lets clicks through to the map.
    const Rect button = bar.Phase_Deploy->RectTransform().ScreenRect();
    const Rect panel = bar.RectTransform().ScreenRect();
    const Rect balloon = bar.DeploymentBalloon->RectTransform().ScreenRect();
    const Vector2 tip = bar.DeploymentBalloon->MagicSpot->RectTransform().ScreenRect().Center();
    // The tip may be 2 units off the middle of the button. Y grows upwards here, so a tip above
    // YMax is over the button and a balloon whose Y exceeds the panel's YMax stands clear of the
    // bar.
    EXPECT_NEAR(tip.x, button.Center().x, 2);
    EXPECT_GT(tip.y, button.YMax());
    EXPECT_LT(tip.y, panel.YMax() + 40);
    EXPECT_GT(balloon.Y, panel.YMax());
    // The hit test at the balloon's own centre has to find something else beneath it, which is how
    // a click there reaches the map.
    const Object* under = HitTest(bar.DeploymentBalloon->RectTransform().ScreenRect().Center());
    EXPECT_TRUE(under && !under->GetInParents<PhaseBalloon>());

    // Halfway through a change both glows fade, each on its own.
    Ui.ClickAt(bar.Phase_Inspect->RectTransform().ScreenRect().Center());
    Ui.Step(2);
    EXPECT_TRUE(bar.Glows().IsFading(static_cast<int>(TakingTurnPhase::Deploying)));
    EXPECT_TRUE(bar.Glows().IsFading(static_cast<int>(TakingTurnPhase::Inspecting)));
    EXPECT_GT(glow(TakingTurnPhase::Inspecting), 0.f);
    EXPECT_LT(glow(TakingTurnPhase::Inspecting), 1.f);
    Advance(300);
    EXPECT_EQ(glow(TakingTurnPhase::Deploying), 0.f);
    EXPECT_EQ(glow(TakingTurnPhase::Inspecting), 1.f);
    EXPECT_EQ(open(), std::tuple(true, false, false));
    // Choosing the chosen phase again starts no fade.
    Click(bar.Phase_Inspect);
    EXPECT_FALSE(bar.Glows().IsFading(static_cast<int>(TakingTurnPhase::Inspecting)));

    Click(bar.Phase_Attack);
    EXPECT_EQ(open(), std::tuple(false, false, true));
    // Ctrl-clicks deploy here, so while Ctrl is held the balloon is the deploying one.
    Ui.Send(RawKey{.Key = KeyCode::Control});
    Ui.Step();
    EXPECT_EQ(open(), std::tuple(false, true, false));
    Ui.Send(RawKey{.Key = KeyCode::Control, .Down = false});
    Ui.Step();
    EXPECT_EQ(open(), std::tuple(false, false, true));
    // Escape leaves the hints be: they are part of the bar, not windows over the game.
    EXPECT_FALSE(Screen()->ClosePopups());
    EXPECT_TRUE(bar.AttackTransferBalloon->IsOpenOrOpening());

    // Watching the turn closes them all, and the next turn's phase brings its balloon back.
    Click(bar.Phase_Deploy);
    ClickOn(OneOf(Us()));
    Fill(Screen()->Entry().Slider()->ArmiesBox, "99");
    Click("Done");
    Click(Screen()->BuildingTurnCurrentStatus->CommitButton());
    if (Ui.Has("Yes, I don't need to attack this turn")) {
        Click("Yes, I don't need to attack this turn");
    }
    Ui.WaitUntil([this] { return VM().IsIn(LiveStateKind::WatchingLatestTurn); });
    // Checked as soon as watching begins, before the turn has been watched to its end and the next
    // phase opens a balloon.
    EXPECT_EQ(open(), std::tuple(false, false, false));
    Ui.WaitUntil([this] { return VM().IsIn(LiveStateKind::BuildingTurn); }, TimeSpan::FromSeconds(60));
    Settle();
    EXPECT_EQ(open(), std::tuple(false, true, false));
}

TEST_F(TurnBuilding, TheAttackPhasesCommitHintStaysUntilThePhaseChanges) {
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Fog).Template();
    level.ID = TemplateIDType(900051);
    Open(level);
    PlayingCurrentStatus& bar = *Screen()->BuildingTurnCurrentStatus->PlayingContainer;
    const TerritoryIDType ours = OneOf(Us());
    const TerritoryIDType next = Keys(Map().Territories.at(ours).ConnectedTo).front();
    Click(bar.Phase_Deploy);
    ClickOn(ours);
    Fill(Screen()->Entry().Slider()->ArmiesBox, "99");
    Click("Done");
    Click(bar.Phase_Attack);
    ClickOn(ours);
    ClickOn(next);
    // The second quick click on the target confirms the attack while its dialog is still opening,
    // so one order is entered and the quiet time starts.
    Ui.ClickAt(Screen()->Map().ScreenPointOf(next).value());
    Settle();
    // The hint has two conditions set up here: every army is placed and the attack phase is still
    // the current one. It must not show yet, as no time has passed.
    ASSERT_TRUE(VM().BuildingTurn().Deploying.IncomeTracker.FullyDeployed());
    ASSERT_TRUE(VM().BuildingTurn().AttackTransfer.IsCurrent());
    EXPECT_FALSE(bar.IsHighlighted(bar.HighlightConfirm));

    // Ten quiet seconds after the last attack, the commit button pulses.
    Advance(11500);
    EXPECT_TRUE(bar.IsHighlighted(bar.HighlightConfirm));
    // A refresh of the game, which redoes the commit button's look, leaves it be.
    VM().Refreshed.Raise(RefreshChanges{});
    Advance(200);
    EXPECT_TRUE(bar.IsHighlighted(bar.HighlightConfirm));
    Click(bar.Phase_Deploy);
    EXPECT_FALSE(bar.IsHighlighted(bar.HighlightConfirm));
}

TEST_F(TurnBuilding, ThePickingBarSaysHowToPickInItsBalloonAndBouncesItsCommitButton) {
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Wst).Template();
    level.ID = TemplateIDType(900055);
    Open(level);
    ASSERT_TRUE(VM().Links.IsDistributing());
    BuildingTurnCurrentStatus& panel = *Screen()->BuildingTurnCurrentStatus;
    PickingCurrentStatus& bar = *panel.PickingContainer;
    ASSERT_TRUE(panel.PickingShown());
    // The panel holds both bars and shows one at a time; while territories are picked the playing
    // bar is switched off.
    EXPECT_FALSE(panel.PlayingContainer->Owner().IsActiveSelf());
    EXPECT_TRUE(bar.PicksBalloon->IsOpenOrOpening());
    EXPECT_FALSE(bar.InspectBalloon->IsOpenOrOpening());
    EXPECT_EQ(bar.Glows().Opacity(static_cast<int>(PickingCurrentStatus::PickingPhase::Picking)), 1.f);
    const int armies = VM().Links.Settings->InitialPlayerArmiesPerTerritory;
    const TooltipTrigger* tooltip = bar.Phase_Picking->Owner().Get<TooltipTrigger>();
    ASSERT_NE(tooltip, nullptr);
    EXPECT_THAT(tooltip->Text,
                testing::EndsWith(fmt::format("start with {} {}.", armies, armies == 1 ? "army" : "armies")));

    Click(bar.Phase_Inspect);
    EXPECT_TRUE(bar.InspectBalloon->IsOpenOrOpening());
    EXPECT_FALSE(bar.PicksBalloon->IsOpenOrOpening());
    // Confirming has no button and no glow: only A reaches it, and the picking glow goes.
    Press(KeyCode::A);
    Press(KeyCode::A);
    Advance(300);
    EXPECT_EQ(bar.CurrentPhase(), PickingCurrentStatus::PickingPhase::Confirmation);
    EXPECT_EQ(bar.Glows().Opacity(static_cast<int>(PickingCurrentStatus::PickingPhase::Picking)), 0.f);
    EXPECT_FALSE(bar.InspectBalloon->IsOpenOrOpening());
    EXPECT_FALSE(bar.PicksBalloon->IsOpenOrOpening());
    Press(KeyCode::Q);
    EXPECT_EQ(bar.CurrentPhase(), PickingCurrentStatus::PickingPhase::Picking);

    // Too many picks grow the commit button a tenth and shrink it back.
    panel.AttemptedToPickTooManyTerritories();
    Ui.Step(3);
    EXPECT_GT(bar.CommitBtn->Transform().LocalScale().x, 1.f);
    Advance(300);
    EXPECT_EQ(bar.CommitBtn->Transform().LocalScale().x, 1.f);
}

// Plays a turn to have an order in the history, then tries every kind of second click that must
// not open the panel before the one that must.
TEST_F(TurnBuilding, APlayedOrdersPanelOpensOnASecondClickOnItsRow) {
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Fog).Template();
    level.ID = TemplateIDType(900051);
    Open(level);
    const TerritoryIDType ours = OneOf(Us());
    ClickOn(ours);
    Fill(Screen()->Entry().Slider()->ArmiesBox, "99");
    Click("Done");
    CommitAndWatch();

    Press(KeyCode::G);
    Ui.WaitUntil([this] { return VM().IsIn(LiveStateKind::History); });
    Click(Screen()->HistoryCurrentStatus->NextTurnButton);
    Ui.WaitUntil([this] { return Ui.HasTextContaining("Turn 1 of 1"); });
    Settle();
    // Rows are found by this name, built from the order's description. It is taken after the
    // history has reached the turn, as the list shows that turn's orders only then.
    const std::string row = "Order " + VM().OrdersList().ItemsList().front()->TextDescription();
    // A pointer that wanders off, or a second click that comes late, starts over.
    Click(row);
    Ui.Pointer(PointerPhase::Move, Ui.Find(row).RectTransform().ScreenRect().Center() + Vector2(0, 200));
    Advance(200);
    EXPECT_THAT(Logging::GetBuffer(), testing::HasSubstr("Aborting double click"));
    Click(row);
    // Long enough for the first click to be forgotten, so the next one counts as a first click
    // again.
    Advance(700);
    Click(row);
    EXPECT_FALSE(Showing<OrderPanel>());
    // With Shift held the second click only selects, and waits for a click of its own.
    Ui.Send(RawKey{.Key = KeyCode::Shift});
    Click(row);
    Ui.Send(RawKey{.Key = KeyCode::Shift, .Down = false});
    EXPECT_FALSE(Showing<OrderPanel>());
    // The log gathers over the whole test, so this shows that none of the attempts up to here was
    // taken for a double click, not just the last one.
    EXPECT_THAT(Logging::GetBuffer(), testing::Not(testing::HasSubstr("Double click detected")));
    Click(row);
    EXPECT_THAT(Logging::GetBuffer(), testing::HasSubstr("Double click detected"));
    ASSERT_TRUE(Showing<OrderPanel>());
    // Played orders are looked at, not moved.
    EXPECT_FALSE(Showing<OrderPanel>()->ButtonsContainer->IsActiveInHierarchy());
    Click(Showing<OrderPanel>()->CloseBtn);
    ASSERT_TRUE(VM().OrdersList().ItemsList().front()->Selected()) << "closing the panel keeps the selection";

    // A click beside the rows puts the selection down.
    const Rect list = Screen()->OrdersList->RowsScroll->RectTransform().ScreenRect();
    // Aims 8 units above the list's lower edge, where a list with so few rows has empty space.
    Ui.ClickAt({list.Center().x, list.Y + 8});
    Settle();
    EXPECT_FALSE(VM().OrdersList().ItemsList().front()->Selected());
}

// The panel and the list both move the same order. The test moves it with the list's button and
// checks that the open panel stays and updates its own buttons.
TEST_F(TurnBuilding, AnOrdersPanelFollowsMovesMadeWithTheListsOwnButtons) {
    // Once its picks are dealt, this game gives the player several territories.
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Wst).Template();
    level.ID = TemplateIDType(900055);
    Open(level);
    // The picks themselves do not matter here, so a bot's play is used to get past the picking.
    Player.PlayTurnAsABot();
    Ui.WaitUntil([this] { return VM().IsIn(LiveStateKind::BuildingTurn) && !VM().Links.IsDistributing(); },
                 TimeSpan::FromSeconds(60));
    Settle();
    std::vector<TerritoryIDType> ours;
    for (const auto& [id, territory] : Standing().Territories) {
        if (territory.OwnerPlayerID == Us()) {
            ours.push_back(id);
        }
    }
    ASSERT_GE(ours.size(), 2u);
    // One army on each of two territories gives two separate orders, the fewest with which an
    // order can be moved.
    for (const TerritoryIDType id : {ours[0], ours[1]}) {
        ClickOn(id);
        Fill(Screen()->Entry().Slider()->ArmiesBox, "1");
        Click("Done");
    }
    ASSERT_EQ(Screen()->OrdersList->RowCount(), 2u);
    // The last of the two orders, so it can go up but not down. After the move it is the first,
    // and the buttons must have changed places.
    Click("Order " + VM().OrdersList().ItemsList().back()->TextDescription());
    ASSERT_TRUE(Showing<OrderPanel>());
    OrderPanel& panel = *Showing<OrderPanel>();
    EXPECT_TRUE(panel.MoveUpBtn->IsInteractable());
    EXPECT_FALSE(panel.MoveDownBtn->IsInteractable());

    Click(Screen()->OrdersList->MoveUpBtn);
    // The panel must be the same object as before. Had it been closed and opened again, the
    // reference held here would no longer be valid.
    ASSERT_EQ(Showing<OrderPanel>(), &panel);
    EXPECT_FALSE(panel.MoveUpBtn->IsInteractable()) << "the order is now at the top";
    EXPECT_FALSE(panel.MoveToTopBtn->IsInteractable());
    EXPECT_TRUE(panel.MoveDownBtn->IsInteractable());

    // While the turn is being built, the panel's X puts the selection down with it.
    Click(panel.CloseBtn);
    Settle();
    EXPECT_FALSE(Showing<OrderPanel>());
    for (const OrderRow& row : VM().OrdersList().ItemsList()) {
        EXPECT_FALSE(row->Selected()) << row->TextDescription();
    }
}

TEST_P(TurnBuildingAtEachSize, ACommitWithArmiesLeftSendsThePlayerBackToDeployOnce) {
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Fog).Template();
    level.ID = TemplateIDType(900051);
    Open(level);
    Click("Attack/Transfer");
    // Commits twice, because the second attempt must not put another dialog on top of the first;
    // the count below expects exactly one.
    for (int commit = 0; commit < 2; ++commit) {
        Click(Screen()->BuildingTurnCurrentStatus->CommitButton());
        Settle();
        EXPECT_TRUE(VM().BuildingTurn().Deploying.IsCurrent());
    }
    int open = 0;
    for (const Object* child : Screen()->GenericContainer().Children()) {
        const NotFullyDeployedDialog* dialog = child->Get<NotFullyDeployedDialog>();
        // Only open or opening dialogs are counted; one that is closing may still be a child. A
        // child without this dialog adds 0.
        open += dialog && dialog->IsOpenOrOpening();
    }
    EXPECT_EQ(open, 1);
    EXPECT_TRUE(Ui.HasTextContaining("You have not deployed all of your armies yet."));
    // Neither commit went through: the game has still played no turn.
    EXPECT_EQ(VM().Links.GameDetails().NumberOfTurns, 0);
    // It points at the deploy button, and leaves the player's territories to be clicked.
    const Rect deploy =
        Screen()->BuildingTurnCurrentStatus->PlayingContainer->Phase_Deploy->Owner().RectTransform().ScreenRect();
    const Rect shown = Ui.Find("NotFullyDeployedDialog").RectTransform().ScreenRect();
    // The dialog's lower edge must not lie below the button's upper edge, so the deploy button
    // remains uncovered.
    EXPECT_GE(shown.Y, deploy.YMax());
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
        Ui.SaveScreenshot(std::filesystem::path(folder) /
                          fmt::format("live-not-fully-deployed-{}x{}.png", GetParam().Size.x, GetParam().Size.y));
    }
}

TEST_F(TurnBuilding, TheStatisticsFollowTheDeploymentsAndPointTheMapAtAPlayer) {
    Open(BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::First).Template());
    // Before a double colon the compiler looks only for namespaces and types, so this Open is not
    // the fixture's method of the same name.
    Open::GameStatistics(Stack(), VM(), false);
    Settle();
    StatisticsDialog& statistics = Shown<StatisticsDialog>();
    ASSERT_TRUE(statistics.PlayersTableOpt);
    const std::string ourRow = fmt::format("Player_{}", Us().GetValue());
    // Reads the table afresh at each call, because the numbers must follow deployments made while
    // the window is open. If our row is missing, the text returned makes the failure readable.
    const auto armiesShown = [&] {
        for (const TableRow* row : statistics.PlayersTableOpt->TableView->Rows()) {
            if (row->RowID == ourRow) {
                return row->Owner().Find("Armies")->RequireInChildren<engine::Label>().Text();
            }
        }
        return std::string("(no row)");
    };
    // Summed from the standing independently of the dialog. It is taken before any deployment, so
    // the later check can simply add the 2 armies placed.
    int ours = 0;
    for (const TerritoryStanding& territory : Values(Standing().Territories)) {
        ours += territory.OwnerPlayerID == Us() ? territory.NumArmies.NumArmies() : 0;
    }
    EXPECT_EQ(armiesShown(), std::to_string(ours));

    // Our magnifier moves the window aside and selects our land; the map can then be played beside it.
    for (const TableRow* row : statistics.PlayersTableOpt->TableView->Rows()) {
        if (row->RowID == ourRow) {
            Click(*row->Owner().Find("HighlightBtnContainer"));
        }
    }
    Advance(600);
    EXPECT_TRUE(statistics.TweenedPlayersOrTeams);
    EXPECT_NE(Screen()->Map().RenderRootOpt()->Owner().Find("LocatorIndicator"), nullptr);
    // Deployed on the map while the window is still open. With 10 armies before, the table must
    // show 12 although the turn has not been played.
    Player.DeployOn(OneOf(Us()), 2);
    EXPECT_EQ(armiesShown(), std::to_string(ours + 2));
}

TEST_F(TurnBuilding, TheStatisticsOpenedAgainReplaceTheOnesOpen) {
    Open(BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::First).Template());
    Open::GameStatistics(Stack(), VM(), false);
    Settle();
    // Moved aside for the map, the window no longer covers what opens it again.
    Shown<StatisticsDialog>().StopBeingModal();
    Open::GameStatistics(Stack(), VM(), true);
    Settle();
    // Counts the dialogs that are open or opening among the children, so an earlier one that is
    // still on its way out does not count as a second.
    int open = 0;
    for (const Object* child : Screen()->GenericContainer().Children()) {
        const StatisticsDialog* dialog = child->Get<StatisticsDialog>();
        open += dialog && dialog->IsOpenOrOpening();
    }
    EXPECT_EQ(open, 1);
}

TEST_F(TurnBuilding, TheStatisticsSearchFollowsATypedNameOnceTypingPausesAndPointsTheMapAtIt) {
    Open(BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::First).Template());
    Open::GameStatistics(Stack(), VM(), false);
    Settle();
    StatisticsDialog& statistics = Shown<StatisticsDialog>();
    // The search is on the last tab, chosen by position, so a tab added after it would change what
    // is opened here.
    statistics.Tabs->SetValue(statistics.Tabs->Count() - 1);
    Settle();
    // Any territory will do; these are references into the map's own dictionary, which stays in
    // place for the test.
    const auto& [wanted, territory] = *Map().Territories.begin();
    const auto rows = [&] { return statistics.SearchResults->Children().size(); };
    // The number of rows with an empty search, as the measure for both later checks: unchanged
    // while typing, fewer once the search has run.
    const std::size_t everything = rows();
    ASSERT_GT(everything, 1u);
    statistics.SearchBox->SetText(territory.Name);
    // Shorter than the pause the search waits for. The 700 milliseconds after it bring the total
    // to 800, by which time the list must have been narrowed.
    Advance(100);
    EXPECT_EQ(rows(), everything) << "not at every key";
    Advance(700);
    ASSERT_LT(rows(), everything);
    engine::Object* row = nullptr;
    for (engine::Object* shown : statistics.SearchResults->Children()) {
        // The whole text is compared, prefix included, so a result of another kind that bears the
        // same name, or a longer name that contains it, is not taken for the territory.
        if (shown->RequireInChildren<engine::Label>().PlainText() == "Territory: " + territory.Name) {
            row = shown;
        }
    }
    ASSERT_NE(row, nullptr);
    Click(row->RequireInChildren<engine::Button>());
    Settle();
    // Choosing a result must also select the territory in the view model, so the ring on the map
    // and the selection agree.
    ASSERT_NE(VM().SelectedInfo.Terr(), nullptr);
    EXPECT_EQ(VM().SelectedInfo.Terr()->TerritoryID, wanted);
    EXPECT_NE(Screen()->Map().RenderRootOpt()->Owner().Find("LocatorIndicator"), nullptr) << "a ring marks it";
}

}  // namespace
}  // namespace quorvel
