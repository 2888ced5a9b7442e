#include "client/live/cards/received_cards_dialog.hpp"
#include "client/live/column/right_column_manager.hpp"
#include "client/live/dialogs/deployment_slider.hpp"
#include "client/live/dialogs/order_entry.hpp"
#include "client/live/live_screen.hpp"
#include "client/live/map/live_map.hpp"
#include "client/live/menu/live_menu.hpp"
#include "client/live/panels/building_turn_status.hpp"
#include "client/live/panels/history_status.hpp"
#include "client/live/panels/picking_status.hpp"
#include "client/live/panels/playing_status.hpp"
#include "client/shell/display_options.hpp"
#include "client/ui/cards/card_render.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/canvas/canvas_passes.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/cards/card_type.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/map/map_objects.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"
#include "tests/support/app/test_app.hpp"
#include "tools/gallery/sample.hpp"
#include "tools/gallery/samples/live_game.hpp"

// The screen of a game in progress: the first level of the campaign, played on this device.
namespace quorvel::gallery {
namespace {

using test::Driver;
using test::TestApp;

TestApp& OpenLevel(Driver& ui, TemplateIDType level = BuiltInTemplate::First) {
    // The bots and the dice play the same game in every picture.
    ui.Keep<ScopedRandomSeed>(1);
    auto& game = ui.Keep<TestApp>(ui);
    if (level == BuiltInTemplate::First) {
        SPEManager::StartLevel(game.Stack(), level);
    } else {
        // A copy under an id of its own, which opens whether or not the levels before it have been won.
        GameTemplate copy = BuiltInTemplate::GetBuiltInTemplate(level).Template();
        copy.ID = TemplateIDType(900000 + level.GetValue());
        SPEManager::StartLevelWithoutSaveCheck(game.Stack(), copy);
    }
    WaitUntilPlayable(game);
    return game;
}

const Sample kBuilding("live/building-turn", [](Driver& ui) { OpenLevel(ui); });
// The same for a player who chose 3D maps: the map is seen tilted, under a light.
const Sample kBuilding3d("live/building-turn-3d", [](Driver& ui) {
    ui.Keep<ScopedRandomSeed>(1);
    auto& game = ui.Keep<TestApp>(ui);
    DisplayOptions::SetWants3dMaps(Wants3dMapsMode::On);
    SPEManager::StartLevel(game.Stack(), BuiltInTemplate::First);
    WaitUntilPlayable(game);
});

const Sample kSlider("live/deployment-slider", [](Driver& ui) {
    TestApp& game = OpenLevel(ui, BuiltInTemplate::Fog);
    ClickOn(game, Front(Screen(game)).first);
});

const Sample kAttack("live/attack-transfer-dialog", [](Driver& ui) {
    TestApp& game = OpenLevel(ui);
    const auto [from, to] = Front(Screen(game));
    for (int army = 0; army < 5; ++army) {
        ClickOn(game, from);
    }
    game.Click("Attack/Transfer");
    ClickOn(game, from);
    ClickOn(game, to);
});

// A source chosen in the attack phase: its helper arrows point to each neighbour, red to others' territories.
const Sample kHelperArrows("live/helper-arrows", [](Driver& ui) {
    TestApp& game = OpenLevel(ui);
    const auto [from, to] = Front(Screen(game));
    for (int army = 0; army < 5; ++army) {
        ClickOn(game, from);
    }
    game.Click("Attack/Transfer");
    ClickOn(game, from);
});

engine::Node CardRow(float height) {
    const engine::Node cards = engine::Wrap().Gap(engine::Theme::kGroupGap);
    for (const CardType& type : CardType::All()) {
        const bool reinforcement = type.CardID == CardType::Reinforcement.CardID;
        CardRender::CardFace(type.CardID, height, reinforcement ? std::optional<std::string>("+5") : std::nullopt)
            .AddTo(cards.Get());
    }
    return cards;
}

/// Every card at the size of the orders list and the settings, and at the size of the cards dialog.
class CardFacesScene final : public Screen {
public:
    explicit CardFacesScene(StackRef stack) : Screen(stack, "Cards") {}

private:
    void Build() override {
        ScreenPage(engine::Section("At 28 by 39", CardRow(39)), engine::Section("At 70 by 98", CardRow(98)));
    }
};

const Sample kCardFaces("live/card-faces", [](Driver& ui) { ui.Keep<TestApp>(ui).Push<CardFacesScene>(); });

const Sample kCards("live/cards", [](Driver& ui) {
    TestApp& game = OpenLevel(ui, BuiltInTemplate::Ebc);
    game.Click("Cards");
});

const Sample kLiveMenu("live/menu", [](Driver& ui) {
    TestApp& game = OpenLevel(ui);
    game.Click(Screen(game).MenuBtn);
});

const Sample kWatching("live/watching-turn", [](Driver& ui) {
    TestApp& game = OpenLevel(ui);
    const auto [from, to] = Front(Screen(game));
    for (int army = 0; army < 5; ++army) {
        ClickOn(game, from);
    }
    game.Click("Attack/Transfer");
    ClickOn(game, from);
    ClickOn(game, to);
    game.Click("OK");
    game.Click("Commit");
    ui.WaitUntil([&game] { return Screen(game).VM()->IsIn(LiveStateKind::WatchingLatestTurn); });
    ui.Advance(TimeSpan::FromMilliseconds(1500));
});

const Sample kReceivedCards("live/received-cards", [](Driver& ui) {
    TestApp& game = OpenLevel(ui, BuiltInTemplate::Ebc);
    const auto [from, to] = Front(Screen(game));
    game.Click("Attack/Transfer");
    ClickOn(game, from);
    ClickOn(game, to);
    game.Click("OK");
    game.Click("Deploy");
    ClickOn(game, from);
    game.Fill(Screen(game).Entry().Slider()->ArmiesBox, "5");
    game.Click("Done");
    game.Click("Commit");
    ui.WaitUntil([&game] { return game.Showing<ReceivedCardsDialog>() != nullptr; }, TimeSpan::FromSeconds(60));
    game.Settle();
});

const Sample kLiveIncome("live/income-breakdown-in-game", [](Driver& ui) {
    TestApp& game = OpenLevel(ui, BuiltInTemplate::Ebc);
    game.Click(Screen(game).BuildingTurnCurrentStatus->PlayingContainer->IncomeBreakdownBtn);
});

const Sample kOrderPanel("live/order-panel", [](Driver& ui) {
    TestApp& game = OpenLevel(ui);
    const TerritoryIDType from = Front(Screen(game)).first;
    for (int army = 0; army < 5; ++army) {
        ClickOn(game, from);
    }
    if (!Screen(game).RightColumn->OrdersListExpanded()) {
        game.Click(Screen(game).RightColumn->OrdersListCollapseButton);
        game.Settle();
    }
    game.Click("Order Deploy 5 to " + Screen(game).VM()->Links.Map->Territories.at(from).Name);
});

const Sample kPicking("live/picking-territories", [](Driver& ui) {
    TestApp& game = OpenLevel(ui, BuiltInTemplate::Wst);
    int picked = 0;
    for (const TerritorySvgObjectVM* territory : Values(Screen(game).VM()->MapRender.Territories())) {
        if (territory->CurrentlyFilledForPlayerID == TerritoryStanding::AvailableForDistribution && picked++ < 3) {
            ClickOn(game, territory->TerritoryID);
        }
    }
    // Back out to the whole map.
    bool arrived = false;
    Screen(game).VM()->MapRender.AnimateTo(Screen(game).VM()->MapRender.Bounds(), [&arrived] { arrived = true; });
    ui.WaitUntil([&arrived] { return arrived; });
    game.Settle();
});

// The attack phase, with its balloon over the phase button and the glow moved on to it.
const Sample kAttackPhase("live/attack-phase", [](Driver& ui) {
    TestApp& game = OpenLevel(ui, BuiltInTemplate::Fog);
    game.Click(Screen(game).BuildingTurnCurrentStatus->PlayingContainer->Phase_Attack);
    game.Advance(500);
});

// The tutorial in play: its balloon over the map beside the bar's own.
const Sample kTutorialInPlay("live/tutorial-in-play", [](Driver& ui) {
    ui.Keep<ScopedRandomSeed>(1);
    auto& game = ui.Keep<TestApp>(ui);
    SPEManager::StartLevel(game.Stack(), BuiltInTemplate::Tutorial);
    game.Ui.WaitUntil([&game] { return game.Showing<Live>() && Screen(game).IsLoaded(); });
    game.Advance(3000);
});

// Looking at the map while the starting territories are picked.
const Sample kPickingInspect("live/picking-inspect", [](Driver& ui) {
    TestApp& game = OpenLevel(ui, BuiltInTemplate::Wst);
    game.Click(Screen(game).BuildingTurnCurrentStatus->PickingContainer->Phase_Inspect);
    game.Advance(500);
});

const Sample kHistory("live/history", [](Driver& ui) {
    TestApp& game = OpenLevel(ui);
    PlayADeploymentTurn(game);
    game.Press(engine::KeyCode::G);
    game.Settle();
    game.Click(Screen(game).HistoryCurrentStatus->NextTurnButton);
    game.Settle();
});

/// A level given up after a turn, and the window that says so.
const Sample kLevelLostInGame("live/end-of-level-in-game", [](Driver& ui) {
    TestApp& game = OpenLevel(ui);
    PlayADeploymentTurn(game);
    game.Click(Screen(game).MenuBtn);
    game.Click(std::string(LiveMenu::kSurrenderItem));
    game.Click("Yes, I surrender");
    ui.WaitUntil([&ui] { return ui.Has("EndGameDialog"); }, TimeSpan::FromSeconds(20));
    game.Settle();
});

}  // namespace
}  // namespace quorvel::gallery
