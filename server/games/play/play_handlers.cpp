#include "server/games/game_access.hpp"
#include "server/games/game_handlers.hpp"
#include "server/games/hosted/hooks_outside.hpp"
#include "server/games/play/running_game.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "shared/authority/setup/picks.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "shared/protocol/requests/turn_requests.hpp"

// A running game: picks and orders, kept secret until the turn is played, and what players do besides.

namespace quorvel::server {
namespace {

/// Orders not yet committed are kept as sent, without the checks of a commit: three for each territory of the
/// largest map a game may have, which no turn reaches.
constexpr std::size_t kMostInProgressOrders = 3 * 4000;

GamePlayer& PlayingSeat(HostedGame& game, PlayerIDType caller) {
    GamePlayer& seat = CallersSeat(game, caller);
    Require(game.IsRunning(), ErrorTypes::InvalidGameState);
    Require(seat.State == GamePlayerState::Playing, ErrorTypes::InvalidPlayerState);
    return seat;
}

/// Work in progress is for the player's team alone, so only they are told of it.
void TellTeammates(Caller& who, const HostedGame& game) {
    const GamePlayer& seat = game.Game.Players.at(who.ID);
    if (seat.Team == NoTeam) {
        return;
    }
    std::vector<PlayerIDType> teammates;
    for (const GamePlayer& other : Values(game.Game.Players)) {
        if (other.PlayerID && other.ID() != who.ID && other.IsTeammate(seat.Team)) {
            teammates.push_back(other.ID());
        }
    }
    who.Request.AfterCommit.push_back([&core = who.Request.Server, gameID = game.Game.ID, teammates] {
        for (const PlayerIDType teammate : teammates) {
            core.Sockets.PushToPlayer(teammate, Message::HandleGameUpdated.Frame(gameID, false, true, std::nullopt));
        }
    });
}

bool SendOrders(Caller& who, GameIDType gameID, const OrderList& orders, int turnNumber, bool autopilotUsed, bool) {
    GameChange change(who, gameID);
    if (!change.WorkedOut) {
        RunHooksOf(change.Game, "orders", [player = who.ID, turnNumber, orders, autopilotUsed](HostedGame& game) {
            PlayingSeat(game, player);
            game.SendOrders(player, turnNumber, orders, autopilotUsed);
            game.PlayAIs();
        });
    }
    change.Save();
    return EndVacation(who);
}

bool SendInProgressOrders(Caller& who, GameIDType gameID, const std::optional<OrderList>& orders, int turnNumber) {
    GameChange change(who, gameID);
    PlayingSeat(change.Game, who.ID);
    Require(change.Game.Game.State == GameState::Playing, ErrorTypes::InvalidGameState);
    Require(turnNumber == change.Game.Game.TurnNumber(), ErrorTypes::SendOrdersInvalidTurn);
    Require(!orders || orders->size() <= kMostInProgressOrders, ErrorTypes::ArgumentError);
    for (const OrderPtr& order : orders.value_or(OrderList())) {
        Require(order && order->PlayerID == who.ID, ErrorTypes::CannotSendOrdersWithAnotherPlayerID);
    }
    change.Game.SaveNewInProgressOrders(who.ID, orders.value_or(OrderList()));
    change.Store.Save(change.Game);
    TellTeammates(who, change.Game);
    return false;
}

bool SendTerritoryPicks(Caller& who, GameIDType gameID, const std::optional<std::vector<TerritoryIDType>>& picks,
                        bool autopilotUsed, bool) {
    GameChange change(who, gameID);
    if (!change.WorkedOut) {
        RunHooksOf(change.Game, "picks",
                   [player = who.ID, picks = picks.value_or(TerritoryPicks()), autopilotUsed](HostedGame& game) {
                       PlayingSeat(game, player);
                       game.TerritoriesPicked(player, picks, autopilotUsed);
                       game.PlayAIs();
                   });
    }
    change.Save();
    return EndVacation(who);
}

bool SendInProgressPicks(Caller& who, GameIDType gameID, const std::optional<std::vector<TerritoryIDType>>& picks) {
    GameChange change(who, gameID);
    GamePlayer& seat = PlayingSeat(change.Game, who.ID);
    Require(change.Game.Game.State == GameState::DistributingTerritories, ErrorTypes::InvalidGameState);
    Require(!seat.HasCommittedOrders, ErrorTypes::InvalidPlayerState);
    change.Game.ActiveTerritoryPicks.value()[who.ID] = picks.value_or(TerritoryPicks());
    ++seat.OrdersRevision;
    change.Store.Save(change.Game);
    TellTeammates(who, change.Game);
    return false;
}

std::optional<std::vector<TerritoryIDType>> GetTerritoryPicks(Caller& who, GameIDType gameID,
                                                              PlayerIDType targetPlayerID) {
    return ReadForReader(who, gameID)->GetTerritoryPicks(who.ID, targetPlayerID);
}

std::optional<std::vector<std::optional<GameTurn>>> GetTurns(Caller& who, GameIDType gameID,
                                                             const std::optional<std::vector<int>>& turnNumbers) {
    std::vector<int> asked = turnNumbers.value_or(std::vector<int>());
    HostedGame game = LoadForReader(who, gameID);
    if (asked != std::vector{game.Game.NumberOfTurns - 1}) {
        // A look back, which reads the turns before the last, and with fog replays the game up to each.
        game = LoadForReader(who, gameID, GameHistory::Whole);
    }
    const std::vector<GameTurnPtr> turns = game.GetTurns(asked, who.ID);
    // The engine gives them oldest first; the reply keeps the order asked for.
    std::vector<int> sorted = asked;
    std::ranges::sort(sorted);
    std::vector<std::optional<GameTurn>> reply;
    if (asked.empty()) {
        for (const GameTurnPtr& turn : turns) {
            reply.emplace_back(*turn);
        }
        return reply;
    }
    for (const int number : asked) {
        const auto at = std::ranges::lower_bound(sorted, number) - sorted.begin();
        reply.emplace_back(*turns.at(static_cast<std::size_t>(at)));
    }
    return reply;
}

std::optional<std::vector<std::optional<GameStanding>>> GetStandings(
    Caller& who, GameIDType gameID, const std::optional<std::vector<int>>& turnNumbers) {
    const auto standings =
        ReadForReader(who, gameID)->GetGameStandingsForPlayer(turnNumbers.value_or(std::vector<int>()), who.ID);
    if (!standings) {
        return std::nullopt;
    }
    return SharedUtility::Select(*standings, [](const GameStanding& standing) { return std::optional(standing); });
}

void Surrender(Caller& who, GameIDType gameID, bool surrender, bool) {
    GameChange change(who, gameID);
    if (!change.WorkedOut) {
        RunHooksOf(change.Game, "surrender", [player = who.ID, surrender](HostedGame& game) {
            PlayingSeat(game, player);
            game.Surrender(player, surrender);
            game.PlayAIs();
        });
    }
    change.Save();
}

void AcceptSurrender(Caller& who, GameIDType gameID, PlayerIDType surrendering, bool accept, bool) {
    GameChange change(who, gameID);
    if (!change.WorkedOut) {
        RunHooksOf(change.Game, "accept surrender", [player = who.ID, surrendering, accept](HostedGame& game) {
            PlayingSeat(game, player);
            game.AcceptSurrender(player, surrendering, accept);
        });
    }
    change.Save();
}

void VoteToEndGame(Caller& who, GameIDType gameID, bool endGame) {
    GameChange change(who, gameID);
    if (!change.WorkedOut) {
        RunHooksOf(change.Game, "vote to end",
                   [player = who.ID, endGame](HostedGame& game) { game.VoteToEnd(player, endGame); });
    }
    change.Save();
}

/// A player may boot another who has kept the game waiting past the direct boot time.
void BootPlayer(Caller& who, GameIDType gameID, PlayerIDType bootPlayerID, bool) {
    GameChange change(who, gameID);
    PlayingSeat(change.Game, who.ID);
    Require(bootPlayerID != who.ID, ErrorTypes::CannotBootSelf);
    const GamePlayer& target = change.Game.Seat(bootPlayerID);
    Require(target.State == GamePlayerState::Playing && !target.IsAIOrHumanTurnedIntoAI(),
            ErrorTypes::CannotDoubleBoot);
    Require(!target.HasCommittedOrders, ErrorTypes::CannotBootComitted);
    const TimeSpan allowed = target.BootableAt(
        BootTimer::Direct, [&] { return target.Player ? target.Player->OnVacationUntil : DateTime::MinValue; });
    Require(allowed != TimeSpan::MaxValue && TimeZk::Now() - target.TurnSince > allowed,
            ErrorTypes::CannotDirectBootYet);
    if (!change.WorkedOut) {
        RunHooksOf(change.Game, "boot",
                   [bootPlayerID, player = who.ID](HostedGame& game) { game.Boot(bootPlayerID, player); });
    }
    change.Save();
}

void TakeOverForAI(Caller& who, GameIDType gameID) {
    GameChange change(who, gameID);
    change.Game.TakeOverForAI(who.ID);
    change.Save();
}

std::optional<GameStanding> BeginFirstTurn(Caller& who, GameIDType gameID) {
    GameChange change(who, gameID);
    CallersSeat(change.Game, who.ID);
    GameStanding standing = change.Game.BeginFirstTurn(who.ID);
    change.Store.Save(change.Game);
    return standing;
}

void UnCommit(Caller& who, GameIDType gameID) {
    GameChange change(who, gameID);
    change.Game.UnCommit(who.ID);
    change.Save();
}

}  // namespace

void AddPlayHandlers(HandlerTable& table) {
    table.OnPlayingTurn(Message::SendOrdersAsync, SendOrders);
    table.On(Message::SendInProgressOrdersAsync, SendInProgressOrders);
    table.OnPlayingTurn(Message::SendTerritoryPicksAsync, SendTerritoryPicks);
    table.On(Message::SendInProgressPicksAsync, SendInProgressPicks);
    table.OnRead(Message::GetTerritoryPicksAsync, GetTerritoryPicks);
    table.OnRead(Message::GetTurnsAuthenticatedAsync, GetTurns);
    table.OnRead(Message::GetGameStandingsAuthenticatedAsync, GetStandings);
    table.On(Message::SurrenderAsync, Surrender);
    table.On(Message::AcceptSurrenderAsync, AcceptSurrender);
    table.On(Message::VoteToEndGameAsync, VoteToEndGame);
    table.On(Message::BootPlayerAsync, BootPlayer);
    table.On(Message::TakeOverForAIAsync, TakeOverForAI);
    table.On(Message::BeginFirstTurnAsync, BeginFirstTurn);
    table.On(Message::UnCommitAsync, UnCommit);
}

}  // namespace quorvel::server
