/*
 * Takes a player's orders, and resolves the turn once nobody is left to wait for. TrySendOrders
 * checks them and either commits them or keeps the refused ones as work in progress; after a
 * commit, CheckForAdvanceTurn sees whether the turn can be resolved. ActiveTurnOrders and each
 * player's HasCommittedOrders have to agree, and both are cleared after a turn. Picks go through
 * the same commit step, OrdersOrPicksCommitted.
 */
#include "shared/authority/game/server_game.hpp"
#include "shared/authority/turn/move_order.hpp"
#include "shared/authority/turn/turn_advance.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/orders/order_lists.hpp"
#include "shared/model/orders/order_validation.hpp"
#include "shared/model/orders/placement_orders.hpp"

// Committing orders, and resolving the turn once everybody has.
namespace quorvel {
namespace {

constexpr std::size_t kMaxSpeedSamples = 50;

/// Under the no-luck cycle, whoever is quickest on the first turn moves first from then on.
void TimeFirstTurn(const GameZk& game, GamePlayer& player, bool autopilotUsed) {
    // A player who never called BeginFirstTurn is timed from the moment the phase opened, so
    // skipping the call gains nothing.
    if (!player.BegunFirstTurn) {
        player.BegunFirstTurn =
            game.LinkedSettings().AutomaticTerritoryDistribution ? game.Started : game.StartedDistribution;
    }
    const DateTime now = TimeZk::Now();
    player.EndedFirstTurn = now;
    // The autopilot would win every such race, so a hasty use of it costs time.
    if (autopilotUsed && now - *player.BegunFirstTurn < TimeSpan::FromMinutes(1)) {
        // Begun at 12:00:00 and committed by autopilot at 12:00:20, the turn counts as ended at
        // 12:00:50. From a full minute on, nothing is added.
        player.EndedFirstTurn = now + TimeSpan::FromSeconds(30);
        player.AutopilotUsedForNLCFirstTurn = true;
    }
}

}  // namespace

bool ServerGame::SendOrders(PlayerIDType playerID, int turnNumber, const OrderList& orders, bool autopilotUsed) {
    const SendOutcome outcome = TrySendOrders(playerID, turnNumber, orders, autopilotUsed);
    if (outcome.Refusal) {
        // The refused orders have already been saved as work in progress by now, so the exception
        // does not mean that nothing changed.
        throw *outcome.Refusal;
    }
    return outcome.GameAdvanced;
}

ServerGame::SendOutcome ServerGame::TrySendOrders(PlayerIDType playerID, int turnNumber, const OrderList& orders,
                                                  bool autopilotUsed) {
    GamePlayer& player = PlayingSeat(playerID, {GameState::Playing});
    Require(turnNumber == Game.TurnNumber(), ErrorTypes::SendOrdersInvalidTurn);
    for (const OrderPtr& order : orders) {
        Assert::Fatal(order, "order is null");
        Require(order->PlayerID == playerID, ErrorTypes::CannotSendOrdersWithAnotherPlayerID);
    }

    // Validation works on clones, and clones are what is stored, so the caller's list stays its
    // own.
    OrderList copies = ZkUtility::CloneOrders(orders);
    try {
        GameValidateOrders::ValidateOrders(Game, *LatestTurnStanding, ActiveTurnOrders.value(), playerID, copies);
    } catch (const ServerException& refusal) {
        // Withdraws an earlier commit, so the turn cannot advance while the player's newest orders
        // stand refused. This holds even if the save below throws in turn.
        player.HasCommittedOrders = false;
        SaveNewInProgressOrders(playerID, copies);
        return {.Refusal = refusal};
    }

    OrdersOrPicksCommitted(player, autopilotUsed);
    (*ActiveTurnOrders)[playerID] = std::move(copies);
    Log(fmt::format("Recorded {} orders as revision {} for player {} numTurns={}", orders.size(), player.OrdersRevision,
                    playerID, Game.NumberOfTurns));
    return {.GameAdvanced = CheckForAdvanceTurn(playerID)};
}

void ServerGame::SaveNewInProgressOrders(PlayerIDType playerID, const OrderList& orders) {
    GamePlayer& player = Game.Players.at(playerID);
    const auto deploysAbroad = [&](const OrderPtr& order) {
        const auto* deploy = order->TryAs<GameOrderDeploy>();
        return deploy && LatestTurnStanding->Territories.at(deploy->DeployOn).OwnerPlayerID != playerID;
    };
    // Teammates draw these orders on their own maps.
    Require(player.Team == NoTeam || std::ranges::none_of(orders, deploysAbroad),
            ErrorTypes::CannotDeployWhereYouDoNotOwn);
    // Counts saved drafts as well as commits, so teammates can tell that the orders changed.
    ++player.OrdersRevision;
    ActiveTurnOrders.value()[playerID] = ZkUtility::CloneOrders(orders);
}

void ServerGame::OrdersOrPicksCommitted(GamePlayer& player, bool autopilotUsed) {
    // Has to run before the flag is set, because it reads HasCommittedOrders to choose between a
    // new sample and a correction.
    RecordSampleForBoot(player);
    player.HasCommittedOrders = true;
    ++player.OrdersRevision;
    if (Settings().MoveOrder == MoveOrderEnum::NoLuckCycle && Game.NumberOfLogicalTurns() == 0) {
        TimeFirstTurn(Game, player, autopilotUsed);
    }
}

void ServerGame::RecordSampleForBoot(GamePlayer& player) {
    if (player.IsAIOrHumanTurnedIntoAI()) {
        return;
    }
    // The distribution is tested first: no turn exists yet, and LatestTurn would throw.
    const DateTime waitingSince = Game.State == GameState::DistributingTerritories ? Game.StartedDistribution
                                  : Game.NumberOfTurns == 0                        ? Game.Started
                                                                                   : LatestTurn()->TurnTime;
    const int seconds = std::max(0, TruncateToInt((TimeZk::Now() - waitingSince).TotalSeconds()));

    std::vector<int>& samples = player.SpeedSamplesForBoot;
    // A first commit after 40 seconds adds 40; committing again at 95 seconds, while still
    // committed, turns that sample into 95.
    if (!player.HasCommittedOrders) {
        samples.push_back(seconds);
    } else if (!samples.empty()) {
        samples.back() = seconds;
    }
    if (samples.size() > kMaxSpeedSamples) {
        samples.erase(samples.begin());
    }
}

void ServerGame::DropOrdersOfPlayersWhoLeft() {
    // The keys are copied first because the loop erases from the dictionary it would otherwise be
    // walking.
    for (const PlayerIDType playerID : SharedUtility::ToVector(Keys(ActiveTurnOrders.value()))) {
        if (GamePlayer& player = Game.Players.at(playerID); player.State != GamePlayerState::Playing) {
            Log(fmt::format("Player {} has orders, but a state of {}. Removing orders.", playerID,
                            EnumName(player.State)));
            ActiveTurnOrders->erase(playerID);
            player.HasCommittedOrders = false;
        }
    }
}

bool ServerGame::CheckForAdvanceTurn(std::optional<PlayerIDType> playerThatAdvanced) {
    // Leftover orders would count towards the size compared below and could hide that a playing
    // player has none.
    DropOrdersOfPlayersWhoLeft();
    if (!AllHaveCommitted()) {
        return false;
    }
    Log(fmt::format("Advancing turn from turn {}", Game.NumberOfTurns));
    if (ActiveTurnOrders->size() < Game.PlayingPlayers().size()) {
        Assert::Fail("At least one player HasCommittedOrders but has no active orders: {}, processing {}, game {}",
                     SharedUtility::JoinToStrings(Keys(*ActiveTurnOrders), ","),
                     SharedUtility::TextOf(playerThatAdvanced), Game.ID);
    }

    // Copied before Resolve brings LatestTurnStanding forward; fogging the newest turn starts from
    // this board.
    PreviousTurnStanding = std::make_shared<GameStanding>(*LatestTurnStanding);
    UpdateBankedTimes();
    UpdateGameSpeed(playerThatAdvanced);
    // The lists time a player's wait from the turn that waits for them, not from the game's start.
    UpdateLastTurnTime(false);
    const std::size_t playingBefore = Game.PlayingPlayers().size();
    Turns.push_back(std::make_shared<GameTurn>(TurnAdvance(*this).Resolve(DetermineMoveOrder(*this))));

    SentAbandonEmail.reset();
    Game.LastTurnRevision = 0;
    // Raised only after Resolve, so the turn is worked out under its own number, and the new turn
    // then sits at index NumberOfTurns - 1.
    ++Game.NumberOfTurns;
    // Emptied but kept engaged, since orders for the next turn are stored straight into it.
    ActiveTurnOrders->clear();
    for (GamePlayer& player : Values(Game.Players)) {
        player.HasCommittedOrders = false;
        player.HasUnCommitttedThisTurn = false;
        player.OrdersRevision = 0;
    }

    if (Game.PlayingPlayers().size() < playingBefore) {
        OnPlayerRemoved(playerThatAdvanced);
    }
    PostTurnAdvance();
    return true;
}

}  // namespace quorvel
