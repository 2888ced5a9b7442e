#include "shared/authority/turn/turn_advance.hpp"

#include "shared/authority/turn/card_awards.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/orders/game_order_event.hpp"
#include "shared/model/orders/hand_orders.hpp"
#include "shared/model/orders/order_lists.hpp"
#include "shared/model/orders/special_orders.hpp"

namespace quorvel {

bool TurnAdvance::OrderQueue::HasOrdersLeftIn(TurnPhase phase) const {
    if (Orders.empty()) {
        return false;
    }
    const std::optional<TurnPhase> due = Orders.front()->OccursInPhase();
    Assert::Fatal(due || Orders.front()->Is<GameOrderCustom>(), "No phase on incoming order");
    return due <= phase;
}

bool TurnAdvance::OrderQueue::IsWaitingOnDelay(TurnPhase phase) const {
    return !Orders.empty() && Orders.front()->Is<GameOrderPlayCardOrderDelay>() &&
           Orders.front()->OccursInPhase() == phase;
}

OrderPtr TurnAdvance::OrderQueue::Dequeue() {
    OrderPtr order = Orders.front()->Clone();
    Orders.pop_front();
    return order;
}

TurnAdvance::TurnAdvance(ServerGame& server)
    : _server(server),
      _game(server.Game),
      _settings(server.Settings()),
      _standing(*server.LatestTurnStanding),
      _usedArmies(_settings) {
    for (const auto& [playerID, orders] : server.ActiveTurnOrders.value()) {
        _playersOrders[playerID].Orders.assign(orders.begin(), orders.end());
    }
    for (const GamePlayer* player : _game.PlayingPlayers()) {
        _footholds.push_back({player->ID()});
    }
}

bool TurnAdvance::Fast() {
    if (!_fast) {
        _fast = _timeElapsed.Elapsed() > TimeSpan::FromMilliseconds(kFastAfterMilliseconds);
    }
    return _fast;
}

GameTurn TurnAdvance::Resolve(std::vector<PlayerIDType> moveOrder) {
    GameTurn turn{.MoveOrder = std::move(moveOrder), .TurnNumber = _game.NumberOfTurns, .TurnTime = TimeZk::Now()};
    const auto queues = SharedUtility::Select(turn.MoveOrder, [&](PlayerIDType id) { return &_playersOrders.at(id); });

    ApplyPendingStateTransitions();
    ResetIncomeMods();
    ProcessPendingOrders();
    RunTurnHook(ModHook::Server_AdvanceTurn_Start);
    ExpireActiveCards(ActiveCardExpireBehaviorOptions::BeginningOfNextTurn);

    for (const TurnPhase phase : TurnPhases::All) {
        ResolvePhase(phase, queues);
        if (phase == TurnPhase::Deploys) {
            LetSpecialUnitsAct();
        }
    }
    for (const OrderQueue& queue : Values(_playersOrders)) {
        Assert::Fatal(queue.Orders.empty(), "Players orders did not get processed");
    }

    if (!_gameWasEndedByElimination) {
        AwardCards();
        ExpireActiveCards(ActiveCardExpireBehaviorOptions::EndOfTurn);
    }
    RunTurnHook(ModHook::Server_AdvanceTurn_End);
    PayGold();

    turn.Orders = std::move(_buildingOrders);
    return turn;
}

void TurnAdvance::ApplyPendingStateTransitions() {
    if (_server.PendingStateTransitions) {
        for (const PendingStateTransition& pending : *_server.PendingStateTransitions) {
            ApplyDirectly(std::make_shared<GameOrderStateTransition>(pending.PlayerID, pending.NewState,
                                                                     pending.TurningIntoAI, pending.TakingOverForAI));
        }
    }
    _server.PendingStateTransitions.emplace();
}

/// A mod's change to an income lasts for one turn.
void TurnAdvance::ResetIncomeMods() {
    const auto affected = SharedUtility::Select(_standing.IncomeMods(), &IncomeMod::PlayerID);
    if (!affected.empty()) {
        ProcessOrder(GameOrderEvent::CreateResetModifiedIncome(SharedUtility::ToHashSet(affected)));
    }
}

void TurnAdvance::ProcessPendingOrders() {
    if (_server.PendingOrdersOpt) {
        ProcessOrders(ZkUtility::CloneOrders(*_server.PendingOrdersOpt));
        _server.PendingOrdersOpt.reset();
    }
}

void TurnAdvance::RunTurnHook(ModHook hook) {
    const auto collected = std::make_shared<ModRequests>();
    _server.InvokeModHook(hook, TurnHookArguments{OrderCollector(collected)});
    const ModRequests requests = std::move(*collected);
    ProcessOrders(requests.AddedAlways);
    ProcessOrders(requests.AddedIfNotSkipped);
}

// Each player gets one order that counts per round. The order of players reverses after every round, so that moving
// first is not also moving first next time.
void TurnAdvance::ResolvePhase(TurnPhase phase, std::vector<OrderQueue*> queues) {
    const auto anyQueue = [&](bool (OrderQueue::*test)(TurnPhase) const) {
        return std::ranges::any_of(queues, [&](const OrderQueue* queue) { return (queue->*test)(phase); });
    };
    while (anyQueue(&OrderQueue::HasOrdersLeftIn)) {
        if (!anyQueue(&OrderQueue::CanMove)) {
            PlayDelayCards(phase);
        }
        for (OrderQueue* queue : queues) {
            bool hasMoved = false;
            while (!hasMoved && queue->CanMove(phase)) {
                hasMoved = ProcessOrder(queue->Dequeue());
            }
        }
        std::ranges::reverse(queues);
    }
}

/// Once nobody else has a move left, all who were waiting go on together.
void TurnAdvance::PlayDelayCards(TurnPhase phase) {
    for (OrderQueue& queue : Values(_playersOrders)) {
        if (queue.IsWaitingOnDelay(phase)) {
            ProcessOrder(queue.Dequeue());
        }
    }
}

void TurnAdvance::LetSpecialUnitsAct() {
    for (const TerritoryStanding& territory : Values(_standing.Territories)) {
        // A copy, since the units' own orders change the territory.
        const Armies armies = territory.NumArmies;
        for (const SpecialUnitPtr& unit : armies.SpecialUnits()) {
            unit->PostDeploy(_server.Map(), _game, _standing, territory.ID, OrderProcessor());
        }
    }
}

void TurnAdvance::AwardCards() {
    if (_settings.Cards.empty() || _settings.NumberOfCardsToReceiveEachTurn <= 0) {
        return;
    }
    for (const GamePlayer* player : _game.PlayingPlayers()) {
        if (_playerIDsToGetCard.contains(player->ID())) {
            ApplyDirectly(CreateCardAward(player->ID(), _game, _standing));
        }
    }
}

void TurnAdvance::ExpireActiveCards(ActiveCardExpireBehaviorOptions moment) {
    const auto expired = SharedUtility::Where(_standing.ActiveCards, [&](const ActiveCard& active) {
        return active.ExpiresAfterTurn <= _game.TurnNumber() &&
               _settings.Cards.at(active.Card->CardID())->ActiveCardExpireBehavior() == moment;
    });
    for (const ActiveCard& active : expired) {
        ApplyDirectly(std::make_shared<ActiveCardWoreOff>(active.Card));
    }
}

void TurnAdvance::PayGold() {
    if (_game.State != GameState::Playing || !_settings.CommerceGame()) {
        return;
    }
    GameOrderEvent::PlayerResources totals;
    for (const GamePlayer* player : _game.PlayingPlayers()) {
        totals[player->ID()][ResourceType::Gold] = SaturatingAdd(
            _standing.NumResources(player->ID(), ResourceType::Gold), player->Income(0, _standing).Total());
    }
    const auto event =
        std::make_shared<GameOrderEvent>(TerritoryStanding::NeutralPlayerID, "Received Gold", HashSet<PlayerIDType>());
    event->SetResourceOpt = std::move(totals);
    ProcessOrder(event);
}

}  // namespace quorvel
