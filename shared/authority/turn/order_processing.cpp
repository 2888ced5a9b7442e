#include "shared/authority/turn/turn_advance.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/core/lambda_disposal.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/mods/script_error.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/orders/game_order_event.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/orders/special_orders.hpp"

// The course of one order, whoever gave it.
namespace quorvel {
namespace {

/// The orders that mods add pass through the mods again. No sound mod comes near this depth.
constexpr int kMaxModNesting = 1000;

/// A move that came to nothing does not cost its player their place in the round.
bool Counts(const GameOrderResult& result) {
    const auto* move = result.TryAs<GameOrderAttackTransferResult>();
    return !move || !move->IsNullified();
}

/// Refuses, as the error of the mod that asks, an order that it would add or skip from a hook so deep in orders that
/// mods have added or skipped.
void CheckModNesting(int nesting) {
    if (nesting >= kMaxModNesting) {
        throw ScriptError(
            fmt::format("Orders added or skipped by mods are {} deep: each order that a mod adds or skips passes "
                        "through the mods again, and this one would go on without end",
                        nesting));
    }
}

std::string SkippedMessage(const GameOrder& order) {
    switch (order.Kind()) {
        case OrderKind::AttackTransfer: return "Mod skipped attack/transfer order";
        case OrderKind::Deploy: return "Mod skipped deploy order";
        default: return "Mod skipped order";
    }
}

/// The script keeps its hold on a move's result, so the turn records a copy.
std::shared_ptr<GameOrderResult> TakeBackFromMods(const GameOrderAttackTransfer& move, const GameOrderResult& shown,
                                                  const GameStanding& standing) {
    std::shared_ptr<GameOrderResult> copy = shown.Clone();
    if (shown.As<GameOrderAttackTransferResult>().ModChanged) {
        ServerOrder::ValidateAttackTransferResultModifiedByMod(move, standing,
                                                               copy->As<GameOrderAttackTransferResult>());
    }
    return copy;
}

bool TeamHoldsCard(const GameOrderPlayCard& play, const GameZk& game, const GameStanding& standing) {
    return std::ranges::any_of(standing.Cards, [&](const auto& hand) {
        return hand.second.WholeCards.contains(play.CardInstanceID) && game.AreTeammates(hand.first, play.PlayerID);
    });
}

}  // namespace

bool TurnAdvance::ProcessOrder(const OrderPtr& order) {
    Breadcrumb::Set("ProcessOrder start");
    Assert::Fatal(order, "order is null");
    if (_settings.HasMods()) {
        return ProcessOrderWithMods(order);
    }
    const ServerOrder::Resolution resolution = Resolve(*order);
    DoOrder(order, resolution);
    return Counts(*resolution.Result);
}

void TurnAdvance::ProcessOrders(const OrderList& orders) {
    for (const OrderPtr& order : orders) {
        ProcessOrder(order);
    }
}

AddOrderFn TurnAdvance::OrderProcessor() {
    return [this](const OrderPtr& order) { ProcessOrder(order); };
}

/// Tells the player, in the turn, what became of an order.
void TurnAdvance::Report(PlayerIDType playerID, std::string message) {
    ProcessOrder(std::make_shared<GameOrderEvent>(playerID, std::move(message), HashSet<PlayerIDType>()));
}

bool TurnAdvance::ProcessOrderWithMods(const OrderPtr& order) {
    const LambdaDisposal leave([this] { --_modNesting; });
    // The mod's own skip or addition is refused at this depth, as the mod's error, before it could come here.
    ++_modNesting;
    Assert::Fatal(_modNesting <= kMaxModNesting, "Mods nested orders {} deep", _modNesting);
    // A mod may have taken the territory since the player committed.
    const auto* deploy = order->TryAs<GameOrderDeploy>();
    if (deploy && _standing.Territory(deploy->DeployOn).OwnerPlayerID != order->PlayerID) {
        return false;
    }

    ServerOrder::Resolution resolution = Resolve(*order);
    const auto collected = std::make_shared<ModRequests>();
    const auto skip = [collected, nesting = _modNesting](ModOrderControl control) {
        // A skipped order is told of in an event, which passes through the mods in its turn.
        if (control == ModOrderControl::Skip) {
            CheckModNesting(nesting);
        }
        collected->Skip = control;
    };
    _server.InvokeModHook(ModHook::Server_AdvanceTurn_Order,
                          OrderHookArguments{order, resolution.Result, skip, OrderCollector(collected)});
    const ModRequests requests = std::move(*collected);

    if (requests.Skip == ModOrderControl::Keep) {
        if (const auto* move = order->TryAs<GameOrderAttackTransfer>()) {
            resolution.Result = TakeBackFromMods(*move, *resolution.Result, _standing);
        }
        DoOrder(order, resolution);
        ProcessOrders(requests.AddedIfNotSkipped);
    } else if (requests.Skip == ModOrderControl::Skip) {
        Report(order->PlayerID, SkippedMessage(*order));
    }
    ProcessOrders(requests.AddedAlways);
    return requests.Skip == ModOrderControl::Keep && Counts(*resolution.Result);
}

AddModOrder TurnAdvance::OrderCollector(std::shared_ptr<ModRequests> requests) const {
    return [&game = _game, requests = std::move(requests), nesting = _modNesting](const GameOrder& order,
                                                                                  bool skipIfThisOrderSkipped) {
        CheckModNesting(nesting);
        const bool isNobodys = order.Is<GameOrderEvent>() && order.PlayerID == TerritoryStanding::NeutralPlayerID;
        if (!isNobodys && !game.Players.contains(order.PlayerID)) {
            throw ScriptError(
                fmt::format("PlayerID of order invalid.  Must be a valid player in the game, or Neutral for "
                            "GameOrderEvent.  Saw {}",
                            order.PlayerID));
        }
        (skipIfThisOrderSkipped ? requests->AddedIfNotSkipped : requests->AddedAlways).push_back(order.Clone());
    };
}

ServerOrder::Resolution TurnAdvance::Resolve(const GameOrder& order) {
    ServerOrder::Resolution resolution = ServerOrder::CreateResult(order, _game, _standing, _usedArmies, Fast());
    // The armies have had their turn once it is known what they do, even if a mod then skips the order.
    if (order.Is<GameOrderAttackTransfer>()) {
        _usedArmies.MarkUsed(order.As<GameOrderAttackTransfer>().From, resolution.TurnedBack);
    }
    _usedArmies.Record(order, *resolution.Result);
    return resolution;
}

void TurnAdvance::DoOrder(const OrderPtr& order, const ServerOrder::Resolution& resolution) {
    if (std::optional<std::string> obstacle = Obstacle(*order)) {
        Report(order->PlayerID, std::move(*obstacle));
        return;
    }
    order->ResultObj = resolution.Result;
    _buildingOrders.push_back(order);

    Breadcrumb::Set("ProcessOrder 1");
    const auto* move = order->TryAs<GameOrderAttackTransfer>();
    if (move) {
        NoteCapture(*move);
    }
    Pay(*order);

    Breadcrumb::Set("ProcessOrder 2");
    _standing.ApplyOrderWithoutValidation(_game, *order, _game.NumberOfTurns);

    Breadcrumb::Set("ProcessOrder 3");
    if (move) {
        LetFallenUnitsReact(*move);
    }
    EliminateLandlessPlayers();
    Breadcrumb::Set("ProcessOrder end");
}

std::optional<std::string> TurnAdvance::Obstacle(const GameOrder& order) const {
    // What costs nothing is open even to a player whom a mod has put in debt.
    if (const int cost = GoldCost(order);
        cost > 0 && cost > _standing.NumResources(order.PlayerID, ResourceType::Gold)) {
        return order.Is<GameOrderDeploy>() ? "Can't afford to deploy armies, skipping deploy order"
                                           : "Can't afford order, skipping it";
    }
    if (const auto* play = order.TryAs<GameOrderPlayCard>(); play && !TeamHoldsCard(*play, _game, _standing)) {
        return fmt::format("Skipping {} since you no longer have it", CardType::GetByID(play->CardID()).Name);
    }
    return std::nullopt;
}

int TurnAdvance::GoldCost(const GameOrder& order) const {
    if (!_settings.CommerceGame() || order.PlayerID == TerritoryStanding::NeutralPlayerID) {
        return 0;
    }
    const int deployed = SharedUtility::ValueOrZero(_armiesDeployedSoFarThisTurn, order.PlayerID);
    return order.Cost(ResourceType::Gold, _settings, deployed, _standing);
}

/// Armies get dearer with each one bought in a turn, and a Reinforcement card's are not counted as bought.
void TurnAdvance::Pay(const GameOrder& order) {
    if (!_settings.CommerceGame()) {
        return;
    }
    if (const int cost = GoldCost(order); cost != 0) {
        _standing.AddOrSubtractResources(order.PlayerID, ResourceType::Gold, SaturatingSubtract(0, cost));
    }
    int& deployed = _armiesDeployedSoFarThisTurn[order.PlayerID];
    if (const auto* deploy = order.TryAs<GameOrderDeploy>(); deploy && !deploy->Free) {
        deployed = SaturatingAdd(deployed, deploy->NumArmies);
    } else if (const auto* reinforcement = order.TryAs<GameOrderPlayCardReinforcement>()) {
        deployed = SaturatingSubtract(deployed, _standing.FindCard(reinforcement->CardInstanceID).Armies.value());
    }
}

/// Taking a territory earns card pieces, unless it is taken from a teammate.
void TurnAdvance::NoteCapture(const GameOrderAttackTransfer& move) {
    if (move.Result()->IsAttack && move.Result()->IsSuccessful &&
        !_game.AreTeammates(move.PlayerID, _standing.Territory(move.To).OwnerPlayerID)) {
        _playerIDsToGetCard.insert(move.PlayerID);
    }
}

void TurnAdvance::LetFallenUnitsReact(const GameOrderAttackTransfer& move) {
    const auto react = [&](const Armies& fallen, TerritoryIDType territoryID) {
        for (const SpecialUnitPtr& unit : fallen.SpecialUnits()) {
            unit->OnKilled(OrderProcessor(), territoryID, _server.Map(), _standing);
        }
    };
    react(move.Result()->AttackingArmiesKilled, move.From);
    react(move.Result()->DefendingArmiesKilled, move.To);
}

void TurnAdvance::ApplyDirectly(const OrderPtr& order) {
    order->ResultObj = GameOrderResult::Create(order->Kind());
    _buildingOrders.push_back(order);
    _standing.ApplyOrderWithoutValidation(_game, *order, _game.NumberOfTurns);
}

void TurnAdvance::EliminateLandlessPlayers() {
    if (_footholds.size() < 2) {
        return;
    }
    for (auto foothold = _footholds.begin(); foothold != _footholds.end();) {
        if (HasBeenEliminated(*foothold)) {
            Eliminate(_game.Players.at(foothold->PlayerID));
            foothold = _footholds.erase(foothold);
        } else {
            ++foothold;
        }
    }
}

/// This is asked after every order, so the search starts where the last one ended, and nearly always ends there.
bool TurnAdvance::HasBeenEliminated(Foothold& foothold) const {
    const auto territories = Values(std::as_const(_standing.Territories));
    for (std::size_t searched = 0; searched < territories.size(); ++searched) {
        if (territories[foothold.Position].OwnerPlayerID == foothold.PlayerID) {
            return false;
        }
        foothold.Position = (foothold.Position + 1) % territories.size();
    }
    return true;
}

void TurnAdvance::Eliminate(GamePlayer& player) {
    Breadcrumb::Set("ProcessOrder elim.start");
    _server.Log(fmt::format("Player {} eliminated", player.ID()));
    player.State = GamePlayerState::Eliminated;
    ApplyDirectly(std::make_shared<GameOrderStateTransition>(player.ID(), GamePlayerState::Eliminated));

    Breadcrumb::Set("ProcessOrder elim.5");
    _server.PlayerEliminated(player);
    _gameWasEndedByElimination = _gameWasEndedByElimination || _server.IsGameOver() != GameOverState::StillGoing;
    for (auto [playerID, queue] : Entries(_playersOrders)) {
        if (_gameWasEndedByElimination || playerID == player.ID()) {
            queue.Orders.clear();
        }
    }
    Breadcrumb::Set("ProcessOrder elim.end");
}

}  // namespace quorvel
