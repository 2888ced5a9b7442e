#include "tests/support/app/level_player.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "client/live/cards/card_stack_big.hpp"
#include "client/live/cards/cards_dialog.hpp"
#include "client/live/cards/cards_panel.hpp"
#include "client/live/cards/received_cards_dialog.hpp"
#include "client/live/dialogs/attack_transfer_dialog.hpp"
#include "client/live/dialogs/deployment_slider.hpp"
#include "client/live/dialogs/order_entry.hpp"
#include "client/live/live_screen.hpp"
#include "client/live/map/live_map.hpp"
#include "client/live/panels/building_turn_status.hpp"
#include "client/live/panels/playing_status.hpp"
#include "client/map/view/map_camera.hpp"
#include "client/map/view/map_render_root.hpp"
#include "engine/canvas/canvas_passes.hpp"
#include "engine/ui/ui.hpp"
#include "shared/ai/bot.hpp"
#include "shared/ai/bot_factory.hpp"
#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/viewmodels/live/cards/card_stack_vm.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/map/map_objects.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/singleplayer/local_game.hpp"

namespace quorvel::test {

using namespace engine;

Live& LevelPlayer::Screen() const {
    Live* live = App.Showing<Live>();
    if (!live) {
        throw std::runtime_error("No game is showing");
    }
    return *live;
}

LiveVM& LevelPlayer::VM() const {
    return *Screen().VM();
}

const GameStanding& LevelPlayer::Standing() const {
    return VM().Links.LatestStanding();
}

const MapDetails& LevelPlayer::Map() const {
    return *VM().Links.Map;
}

void LevelPlayer::PlayPastTheIntro() {
    App.Settle();
    if (VM().BalloonsActive()) {
        App.Ui.WaitUntil([this] { return App.Ui.Has("Play"); }, TimeSpan::FromSeconds(10));
        App.Click("Play");
        App.Ui.WaitUntil([this] { return !VM().BalloonsActive(); });
        App.Settle();
    }
}

void LevelPlayer::ClickOn(TerritoryIDType id) {
    App.Settle();
    // A flight of the camera under way, such as the zoom to the player's territories after the intro, ends first: a
    // player aims at where the territory comes to rest.
    MapCamera& camera = Screen().Map().RenderRootOpt()->MapCamera();
    App.Ui.WaitUntil([&camera] { return !camera.IsMoving(); });
    // As a player would pan to it, the camera brings a territory that is out of sight or under a panel or a dialog
    // to the middle of the map.
    const Vector2 point = Screen().Map().ScreenPointOf(id).value();
    const Object* hit = HitTest(point);
    if (!hit || hit->Name() != "MapArea") {
        const PointVM middle = VM().MapRender.MiddlePointOf(id);
        bool arrived = false;
        camera.AnimateTo({middle.X - 50, middle.Y - 50, middle.X + 50, middle.Y + 50},
                         {.AnimateEvenIfAlreadyOnScreen = true}, [&arrived] { arrived = true; });
        App.Ui.WaitUntil([&arrived] { return arrived; });
    }
    App.Ui.ClickAt(Screen().Map().ScreenPointOf(id).value());
    App.Settle();
}

void LevelPlayer::ClickOnShown(TerritoryIDType id) {
    App.Settle();
    const MapRenderRoot& root = *Screen().Map().RenderRootOpt();
    const Vector2 middle = Screen().Map().ScreenPointOf(id).value();
    for (int ring = 0; ring <= 6; ++ring) {
        for (int step = 0; step < (ring == 0 ? 1 : 12); ++step) {
            const float angle = static_cast<float>(step) * 0.5236f;
            const Vector2 point = middle + Vector2(std::cos(angle), std::sin(angle)) * (12.f * ring);
            const Object* hit = HitTest(point);
            const TerritorySvgObjectVM* territory = root.TerritoryAtScreenPoint(point);
            if (hit && hit->Name() == "MapArea" && territory && territory->TerritoryID == id) {
                App.Ui.ClickAt(point);
                App.Settle();
                return;
            }
        }
    }
    ClickOn(id);
}

TerritoryIDType LevelPlayer::Named(std::string_view name) const {
    for (const auto& [id, territory] : Map().Territories) {
        if (territory.Name == name) {
            return id;
        }
    }
    throw std::runtime_error("No territory named " + std::string(name));
}

void LevelPlayer::Balloon(std::string_view says) {
    App.Ui.WaitUntil([this, says] { return App.Ui.HasTextContaining(says); }, TimeSpan::FromSeconds(20));
    // The balloon follows its target while the camera flies there.
    App.Ui.Advance(TimeSpan::FromSeconds(1.5));
    App.Settle();
}

void LevelPlayer::Next(std::string_view says) {
    Balloon(says);
    App.Ui.WaitUntil([this] { return App.Ui.Has("Next"); });
    App.Click("Next");
}

void LevelPlayer::ClickOkay() {
    AttackTransferDialog* dialog = Screen().Entry().AttackDialog();
    ASSERT_NE(dialog, nullptr);
    App.Click(dialog->OkayBtn);
}

std::vector<std::string> LevelPlayer::OrdersEntered() const {
    std::vector<std::string> entered;
    for (const OrderRow& row : VM().BuildingTurn().Orders()) {
        entered.push_back(row->TextDescription());
    }
    return entered;
}

bool LevelPlayer::Ours(TerritoryIDType id) const {
    return Standing().Territories.at(id).OwnerPlayerID == VM().Links.RequireUs().ID();
}

int LevelPlayer::Income() const {
    return VM().Links.RequireUs().Income(0, Standing()).Total();
}

int LevelPlayer::DeployedOn(TerritoryIDType id) const {
    int deployed = 0;
    for (const OrderRow& row : VM().BuildingTurn().Orders()) {
        if (const auto* deploy = row->Order->TryAs<GameOrderDeploy>(); deploy && deploy->DeployOn == id) {
            deployed += deploy->NumArmies;
        }
    }
    return deployed;
}

void LevelPlayer::DeployOn(TerritoryIDType id, int armies) {
    // Where there is no slider, each click deploys one more; a click that lands on what the previous one opened
    // deploys nothing, so click until all are placed.
    for (int clicks = 0; DeployedOn(id) < armies && clicks < 4 * armies; ++clicks) {
        ClickOn(id);
        if (DeploymentSlider* slider = Screen().Entry().Slider()) {
            // A notice of points won, which closes by itself, may lie over the box: the player waits for it to go.
            App.Ui.WaitUntil([this] { return !App.Ui.Has("ToastDialog"); });
            App.Fill(slider->ArmiesBox, fmt::format("{}", armies));
            App.Click(slider->DoneBtn);
        }
    }
}

bool LevelPlayer::UseCard(std::optional<CardIDType> card, bool discard) {
    App.Click(Screen().BuildingTurnCurrentStatus->PlayingContainer->CardsBtn);
    CardsDialog* dialog = App.Showing<CardsDialog>();
    if (!dialog) {
        throw std::runtime_error("The cards did not open");
    }
    bool used = false;
    for (CardStackBig* stack : dialog->Owner().GetAllInChildren<CardStackBig>()) {
        if (stack->StackOpt && (!card || stack->CardID == *card) && stack->StackOpt->IsPlayable()) {
            App.Click(stack->Btn);
            PlayCardDialog* use = App.Showing<PlayCardDialog>();
            if (!use) {
                throw std::runtime_error("The card did not open");
            }
            App.Click(discard ? use->DiscardCardBtn : use->PlayCardBtn);
            used = true;
            break;
        }
    }
    for (int presses = 0; presses < 3 && (App.Showing<CardsDialog>() || App.Showing<PlayCardDialog>()); ++presses) {
        App.Press(KeyCode::Escape);
        App.Settle();
    }
    return used;
}

void LevelPlayer::ExpectTheMapShowsTheStanding() const {
    for (const auto& [id, territory] : Standing().Territories) {
        const auto& shown = VM().MapRender.Territory(id).ArmiesCurrentlyShowing();
        if (!territory.NumArmies.Fogged()) {
            ASSERT_TRUE(shown) << Map().Territories.at(id).Name;
            EXPECT_EQ(shown->NumArmies(), territory.NumArmies.NumArmies()) << Map().Territories.at(id).Name;
        }
    }
}

void LevelPlayer::CommitAndWaitForTheNextTurn() {
    App.Click(Screen().BuildingTurnCurrentStatus->CommitButton());
    if (App.Ui.Has("Yes, I don't need to attack this turn")) {
        App.Click("Yes, I don't need to attack this turn");
    }
    App.Ui.WaitUntil([this] { return VM().Links.IsFinished() || VM().IsIn(LiveStateKind::WatchingLatestTurn); });
    // The turn's replay plays out on the driver's clock, a quarter of a second a frame.
    for (int frames = 0; !VM().Links.IsFinished() && !VM().IsIn(LiveStateKind::BuildingTurn); ++frames) {
        if (frames == 1200) {
            Assert::Fail("The turn's replay never ended");
        }
        App.Skip(TimeSpan::FromSeconds(0.25));
    }
    App.Settle();
    if (VM().Links.IsFinished()) {
        return;
    }
    ExpectTheMapShowsTheStanding();
    // The cards and pieces won in the turn are shown over the map, as they are to a player, until put away.
    if (App.Showing<ReceivedCardsDialog>()) {
        App.Click("Done");
    }
}

void LevelPlayer::PlayWholeCards() {
    for (int played = 0; played < 10 && WholeCardsHeld(VM()) > 0; ++played) {
        if (!App.Showing<CardsDialog>()) {
            App.Click(*Screen().CardsStrip->CardsContainer->Children().front());
        }
        const CardsDialog* dialog = App.Showing<CardsDialog>();
        if (!dialog) {
            return;
        }
        CardStackBig* playable = nullptr;
        for (CardStackBig* each : dialog->Owner().GetAllInChildren<CardStackBig>()) {
            if (each->StackOpt && !playable) {
                playable = each;
            }
        }
        if (!playable) {
            break;
        }
        App.Click(playable->Btn);
        PlayCardDialog* play = App.Showing<PlayCardDialog>();
        if (!play || !play->PlayCardBtn->IsInteractable()) {
            break;
        }
        App.Click(play->PlayCardBtn);
    }
    if (App.Showing<PlayCardDialog>() || App.Showing<CardsDialog>()) {
        App.Press(KeyCode::Escape);
    }
}

void LevelPlayer::PlayTurnAsABot() {
    const LocalGamePtr& game = VM().Links.SinglePlayerGameOpt;
    const PlayerIDType us = VM().Links.RequireUs().ID();
    const LatestGameInfo latest = game->GetLatestGameInfo(us);
    const BotView view = BotFactory::CreateView(us, game->Game, latest, game->DistributionStanding.get());
    if (VM().Links.IsDistributing()) {
        return PickAsABot(view);
    }
    const OrderList orders = BotFactory::Construct(Bot::Prod2_0)->GetOrders(view);
    // Card pieces won last turn are shown first.
    if (App.Showing<ReceivedCardsDialog>()) {
        App.Click("Done");
    }
    // A reinforcement card gives the armies that the bot deploys beside the income, so it is played first. The
    // cards that the bot would play on a target are not, and of those held beyond the limit, the rest is discarded.
    int mustUse = VM().Links.MustUseCard();
    for (const OrderPtr& order : orders) {
        if (order->Kind() == OrderKind::PlayCardReinforcement &&
            UseCard(order->As<GameOrderPlayCardReinforcement>().CardID(), false)) {
            --mustUse;
        }
    }
    for (; mustUse > 0 && UseCard(std::nullopt, true); --mustUse) {
    }
    App.Click("Deploy");
    std::map<TerritoryIDType, int> deploys;
    // The bot counts the armies of the cards that it would play, which may not be those played here.
    int left = VM().BuildingTurn().Deploying.IncomeTracker.RemainingUndeployed();
    for (const OrderPtr& order : orders) {
        if (const auto* deploy = order->TryAs<GameOrderDeploy>(); deploy && left > 0) {
            const int armies = std::min(deploy->NumArmies, left);
            left -= armies;
            DeployOn(deploy->DeployOn, deploys[deploy->DeployOn] += armies);
        }
    }
    App.Click("Attack/Transfer");
    for (const OrderPtr& order : orders) {
        if (const auto* move = order->TryAs<GameOrderAttackTransfer>()) {
            ClickOn(move->From);
            ClickOn(move->To);
            // Without a number to type, the dialog sends every army there is.
            if (Screen().Entry().AttackDialog()) {
                ClickOkay();
            }
            // A later order from a territory that an earlier one emptied is refused, as it would be for anyone.
            if (App.AlertText()) {
                App.Press(KeyCode::Escape);
            }
        }
    }
    CommitAndWaitForTheNextTurn();
}

void LevelPlayer::PickAsABot(const BotView& view) {
    for (const TerritoryIDType pick : BotFactory::Construct(Bot::Prod2_0)->GetPicks(view)) {
        ClickOn(pick);
    }
    App.Click("Commit picks");
    App.Ui.WaitUntil([this] { return VM().Links.IsFinished() || !VM().Links.IsDistributing(); },
                     TimeSpan::FromSeconds(60));
    App.Ui.WaitUntil([this] { return VM().Links.IsFinished() || VM().IsIn(LiveStateKind::BuildingTurn); });
    App.Settle();
}

void LevelPlayer::PlayToWin(int mostTurns) {
    for (int turn = 0; turn < mostTurns && !VM().Links.IsFinished(); ++turn) {
        PlayTurnAsABot();
    }
}

}  // namespace quorvel::test
