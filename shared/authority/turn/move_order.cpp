#include "shared/authority/turn/move_order.hpp"

#include <limits>

#include "shared/authority/game/server_game.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel {
namespace {

using namespace SharedUtility;
using Players = std::vector<const GamePlayer*>;
using MoveOrder = std::vector<PlayerIDType>;

int NumberOfOrderPriCardsPlaying(const ServerGameRecord& game, PlayerIDType playerID) {
    const OrderList* orders = game.ActiveTurnOrders ? GetValueOrNull(*game.ActiveTurnOrders, playerID) : nullptr;
    return orders ? CountWhere(*orders, &GameOrder::Is<GameOrderPlayCardOrderPriority>) : 0;
}

/// Names the teams in a random order, back and forth without end: A B C C B A A B C.
class TeamMoveOrderGenerator {
public:
    explicit TeamMoveOrderGenerator(const GameZk& game) {
        const auto seats = Select(Values(game.Players), &GamePlayer::Team);
        const auto groups = GameZk::GroupByTeam(seats, std::identity());
        _teams = Select(Values(groups), [](const std::vector<TeamIDType>& group) { return group.front(); });
        RandomUtility::RandomizeOrder(_teams);
    }

    TeamIDType Next() {
        if (_next == _teams.size()) {
            std::ranges::reverse(_teams);
            _next = 0;
        }
        return _teams[_next++];
    }

private:
    /// `NoTeam` once for each player who has none.
    std::vector<TeamIDType> _teams;
    std::size_t _next = 0;
};

/// Teams alternate, and who goes for a team is drawn at random.
MoveOrder MakeRandomMoveOrder(const ServerGameRecord& game) {
    TeamMoveOrderGenerator teams(game.Game);
    const auto byPriority = GroupBy(game.Game.PlayingPlayers(), [&](const GamePlayer* player) {
        return NumberOfOrderPriCardsPlaying(game, player->ID());
    });

    MoveOrder order;
    for (const int priority : OrderByDescending(Keys(byPriority), std::identity())) {
        Players waiting = RandomUtility::OrderByRandom(byPriority.at(priority));
        while (!waiting.empty()) {
            if (const auto next = std::ranges::find(waiting, teams.Next(), &GamePlayer::Team); next != waiting.end()) {
                order.push_back((*next)->ID());
                waiting.erase(next);
            }
        }
    }
    return order;
}

double SecondsOnFirstTurn(const GamePlayer* player) {
    return player->BegunFirstTurn && player->EndedFirstTurn
               ? (*player->EndedFirstTurn - *player->BegunFirstTurn).TotalSeconds()
               : std::numeric_limits<double>::max();
}

void LogFirstTurnTimes(const GameZk& game, const MoveOrder& order) {
    const auto text = [](const std::optional<DateTime>& time) { return time ? ToString(*time) : ""; };
    std::vector<std::string> speeds;
    std::vector<std::string> times;
    for (const GamePlayer* player : game.PlayingPlayers()) {
        speeds.push_back(fmt::format("{}={}", player->ID(), TextOf(SecondsOnFirstTurn(player))));
        times.push_back(text(player->BegunFirstTurn) + "/" + text(player->EndedFirstTurn));
    }
    LoggingVM::LogGame(game.ID,
                       fmt::format("InitialNoLuckCycledMoveOrder determined to be {}, playSpeeds:{}, began/ended={}",
                                   JoinToStrings(order, ","), JoinToStrings(speeds, "; "), JoinToStrings(times, "; ")));
}

/// A team is as quick as its slowest member. The teams take turns, back and forth, to send their quickest.
MoveOrder InitialNoLuckCycledMoveOrder(const GameZk& game) {
    std::vector<Players> teams;
    for (Players& team : game.GetTeams()) {
        std::erase_if(team, [](const GamePlayer* player) { return player->State != GamePlayerState::Playing; });
        if (!team.empty()) {
            teams.push_back(OrderBy(team, SecondsOnFirstTurn));
        }
    }
    SortBy(teams, [](const Players& team) { return SecondsOnFirstTurn(team.back()); });

    MoveOrder order;
    const std::size_t biggestTeam = MaxOrZero(teams, [](const Players& team) { return team.size(); });
    for (std::size_t rank = 0; rank < biggestTeam; ++rank) {
        for (const Players& team : teams) {
            if (rank < team.size()) {
                order.push_back(team[rank]->ID());
            }
        }
        std::ranges::reverse(teams);
    }
    LogFirstTurnTimes(game, order);
    return order;
}

/// The cycle reverses every turn. Older games did not count the picks as one, and must go on as they began.
bool IsCycleReversed(const GameZk& game) {
    const GameSettings& settings = game.LinkedSettings();
    const bool picksCount =
        settings.MoveOrder != MoveOrderEnum::Cycle || settings.Created >= DateTime::Utc({2019, 7, 23});
    return (picksCount ? game.NumberOfLogicalTurns() : game.NumberOfTurns) % 2 != 0;
}

MoveOrder CycledMoveOrder(const ServerGameRecord& game) {
    MoveOrder order = Where(*game.CyclicMoveOrder, [&](PlayerIDType playerID) {
        return game.Game.Players.at(playerID).State == GamePlayerState::Playing;
    });
    if (IsCycleReversed(game.Game)) {
        std::ranges::reverse(order);
    }
    SortByDescending(order, [&](PlayerIDType playerID) { return NumberOfOrderPriCardsPlaying(game, playerID); });
    return order;
}

}  // namespace

MoveOrder DetermineMoveOrder(ServerGameRecord& game) {
    const MoveOrderEnum mode = game.Game.LinkedSettings().MoveOrder;
    if (mode != MoveOrderEnum::Cycle && mode != MoveOrderEnum::NoLuckCycle) {
        return MakeRandomMoveOrder(game);
    }
    if (!game.CyclicMoveOrder || game.CyclicMoveOrder->empty()) {
        game.CyclicMoveOrder =
            mode == MoveOrderEnum::Cycle ? MakeRandomMoveOrder(game) : InitialNoLuckCycledMoveOrder(game.Game);
    }
    return CycledMoveOrder(game);
}

}  // namespace quorvel
