#include "client/live_dialogs/statistics/statistics.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include <fmt/format.h>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/game/game_enums.hpp"
#include "shared/model/game/game_turn.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/viewmodels/live/history/history_manager.hpp"

namespace quorvel::Statistics {
namespace {

using enum GraphMetric;

struct Recording {
    std::vector<PlayerIDType> Players;
    Dictionary<PlayerIDType, std::vector<Point>> Points;
    Dictionary<PlayerIDType, float> Totals;

    void Record(PlayerIDType player, float value) {
        std::vector<Point>& points = Points[player];
        points.push_back({static_cast<float>(points.size() + 1), value});
    }
};

bool IsOut(GamePlayerState state) {
    return state == GamePlayerState::Eliminated || state == GamePlayerState::SurrenderAccepted ||
           state == GamePlayerState::Booted;
}

void RecordTurn(Recording& recording, const GameZk& game, const GameStanding& standing, const GameTurn* turn,
                GraphMetric metric) {
    for (const PlayerIDType player : recording.Players) {
        if (IsOut(standing.GetPlayerState(player, game))) {
            continue;
        }
        float value = 0;
        switch (metric) {
            case ArmiesControlled:
                for (const auto& [id, territory] : standing.Territories) {
                    if (territory.OwnerPlayerID == player && !territory.NumArmies.Fogged()) {
                        value += static_cast<float>(territory.NumArmies.NumArmies());
                    }
                }
                break;
            case TerritoriesControlled:
                for (const auto& [id, territory] : standing.Territories) {
                    value += territory.OwnerPlayerID == player ? 1.0f : 0.0f;
                }
                break;
            case BaseArmiesReceivedPerTurn:
                value = static_cast<float>(game.Players.at(player).Income(0, standing, false, true).Total());
                break;
            case ArmiesActuallyDeployedEachTurn:
                if (turn) {
                    for (const auto& order : turn->Orders) {
                        const auto* deploy = dynamic_cast<const GameOrderDeploy*>(order.get());
                        if (deploy && deploy->PlayerID == player) {
                            value += static_cast<float>(deploy->NumArmies);
                        }
                    }
                }
                break;
            default: throw std::runtime_error("metric 1");
        }
        recording.Record(player, value);
    }
}

void AccumulateLuck(Recording& recording, const GameStanding& standing, const GameOrder& order, GraphMetric metric) {
    const auto* attack = dynamic_cast<const GameOrderAttackTransfer*>(&order);
    const GameOrderAttackTransferResult* result = attack ? attack->Result() : nullptr;
    if (!result || !result->OffenseLuck || !result->DefenseLuck) {
        return;
    }
    const float luck = *result->OffenseLuck - *result->DefenseLuck;
    const auto defender = standing.Territories.find(attack->To);
    for (const PlayerIDType player : recording.Players) {
        float addition = 0;
        if (metric != CumulativeDefensiveLuck && attack->PlayerID == player) {
            addition += luck;
        }
        if (metric != CumulativeOffensiveLuck && defender != standing.Territories.end() &&
            defender->second.OwnerPlayerID == player) {
            addition -= luck;
        }
        recording.Totals[player] += addition;
    }
}

std::vector<const GamePlayer*> TeamMembers(const GameZk& game, TeamIDType team) {
    std::vector<const GamePlayer*> members;
    for (const auto& [id, player] : game.Players) {
        if (player.Team == team && !ZkUtility::RemovedAtLobby(player.State)) {
            members.push_back(&player);
        }
    }
    return members;
}

std::string Plural(float value, std::string_view one, std::string_view many) {
    return std::string(value == 1 ? one : many);
}

}  // namespace

std::string ToFriendlyString(GraphMetric metric) {
    switch (metric) {
        case ArmiesControlled: return "Armies controlled";
        case TerritoriesControlled: return "Territories controlled";
        case BaseArmiesReceivedPerTurn: return "Income";
        case ArmiesActuallyDeployedEachTurn: return "Armies actually deployed each turn";
        case CumulativeLuck: return "Cumulative luck";
        case CumulativeOffensiveLuck: return "Cumulative offensive luck";
        case CumulativeDefensiveLuck: return "Cumulative defensive luck";
    }
    throw std::runtime_error("metric");
}

std::string Graph::HoverText(const Series& line, const Point& point) const {
    if (PointTextOpt) {
        return PointTextOpt(line, point);
    }
    const float v = point.Y;
    const int turn = LabelOffset + static_cast<int>(point.X);
    const std::string number = ZkUtility::FormatFloat(v, 0);
    switch (Metric) {
        case ArmiesControlled:
            return fmt::format("{} had {} {} on turn {}", line.Name, number, Plural(v, "army", "armies"), turn);
        case TerritoriesControlled:
            return fmt::format("{} had {} {} on turn {}", line.Name, number, Plural(v, "territory", "territories"),
                               turn);
        case BaseArmiesReceivedPerTurn:
            return fmt::format("{} received {} {} on turn {}", line.Name, number,
                               Commerce ? "gold" : Plural(v, "army", "armies"), turn);
        case ArmiesActuallyDeployedEachTurn:
            return fmt::format("{} deployed {} {} on turn {}", line.Name, number, Plural(v, "army", "armies"), turn);
        default:
            return fmt::format("{} had {} cumulative luck on turn {}", line.Name, ZkUtility::FormatFloat(v, 2), turn);
    }
}

Graph RenderGraph(const GameZk& game, ITurnSource& turns, int startAtTurn, int endAtTurn, GraphMetric metric,
                  const std::optional<std::vector<PlayerIDType>>& players,
                  const std::optional<std::vector<TeamIDType>>& teams, bool commerce) {
    Assert::Fatal(!(players && teams), "Cannot use both teams and players at the same time");
    Assert::Fatal(players || teams, "Must pass either players or teams");
    Recording recording;
    if (teams) {
        for (const auto& [id, player] : game.Players) {
            if (std::ranges::find(*teams, player.Team) != teams->end() && !ZkUtility::RemovedAtLobby(player.State)) {
                recording.Players.push_back(id);
            }
        }
    } else {
        recording.Players = *players;
    }
    for (const PlayerIDType player : recording.Players) {
        recording.Points[player];
        recording.Totals[player] = 0;
    }

    GameStanding standing = turns.GetStanding(0, 0);
    if (static_cast<int>(metric) <= static_cast<int>(ArmiesActuallyDeployedEachTurn)) {
        if (startAtTurn == 0 && metric != ArmiesActuallyDeployedEachTurn) {
            RecordTurn(recording, game, standing, nullptr, metric);
        }
        for (int t = 0; t < endAtTurn; ++t) {
            const GameTurnPtr turn = turns.GetTurn(t);
            standing.ApplyTurn(game, *turn);
            if (t >= startAtTurn) {
                RecordTurn(recording, game, standing, turn.get(), metric);
            }
        }
    } else {
        if (startAtTurn == 0) {
            for (const PlayerIDType player : recording.Players) {
                recording.Record(player, 0);
            }
        }
        for (int t = 0; t < endAtTurn; ++t) {
            const GameTurnPtr turn = turns.GetTurn(t);
            for (const auto& order : turn->Orders) {
                AccumulateLuck(recording, standing, *order, metric);
                standing.ApplyOrder(game, *turn, *order);
            }
            if (t >= startAtTurn) {
                for (const PlayerIDType player : recording.Players) {
                    recording.Record(player, recording.Totals[player]);
                }
            }
        }
    }

    Graph graph;
    graph.Metric = metric;
    graph.Commerce = commerce;
    if (players) {
        for (const PlayerIDType id : *players) {
            const GamePlayer& player = game.Players.at(id);
            graph.Lines.push_back({player.DisplayName(), player.Color, recording.Points[id]});
        }
    } else {
        for (const TeamIDType team : *teams) {
            const std::vector<const GamePlayer*> members = TeamMembers(game, team);
            Series line{GamePlayer::TeamName(team), std::nullopt, {}};
            const auto coloured =
                std::ranges::find_if(members, [](const GamePlayer* m) { return m->Color.has_value(); });
            if (coloured != members.end()) {
                line.Color = (*coloured)->Color;
            }
            std::size_t longest = 0;
            for (const GamePlayer* member : members) {
                longest = std::max(longest, recording.Points[member->ID()].size());
            }
            for (std::size_t i = 0; i < longest; ++i) {
                std::optional<Point> sum;
                for (const GamePlayer* member : members) {
                    const std::vector<Point>& points = recording.Points[member->ID()];
                    if (i < points.size()) {
                        if (!sum) {
                            sum = Point{points[i].X, 0};
                        }
                        Assert::Fatal(points[i].X == sum->X, "x value does not line up");
                        sum->Y += points[i].Y;
                    }
                }
                line.Points.push_back(*sum);
            }
            graph.Lines.push_back(std::move(line));
        }
    }

    LoggingVM::Log("Statistics", "Done adding serieses. NumSeries={}", graph.Lines.size());
    graph.LabelOffset = startAtTurn <= 0 ? startAtTurn : startAtTurn + 1;
    switch (metric) {
        case ArmiesControlled: graph.YTitle = "Armies"; break;
        case TerritoriesControlled: graph.YTitle = "Territories"; break;
        case BaseArmiesReceivedPerTurn: graph.YTitle = "Income"; break;
        case ArmiesActuallyDeployedEachTurn: graph.YTitle = "Armies we saw deployed"; break;
        default: graph.YTitle = "Luck"; break;
    }
    graph.XMin = static_cast<float>(graph.LabelOffset + 1);
    graph.XMax = static_cast<float>(endAtTurn + 1);
    float smallest = std::numeric_limits<float>::max();
    float largest = -std::numeric_limits<float>::max();
    for (const Series& line : graph.Lines) {
        for (const Point& point : line.Points) {
            smallest = std::min(smallest, point.Y);
            largest = std::max(largest, point.Y);
        }
    }
    if (smallest > largest) {
        // Nothing was recorded yet, as before the first turn's deployments: an empty chart.
        graph.YMin = 0;
        graph.YMax = 1;
    } else {
        graph.YMin = static_cast<float>(SharedUtility::Floor(smallest));
        graph.YMax = static_cast<float>(SharedUtility::Ceiling(largest));
    }
    const int range = SharedUtility::Ceiling(graph.YMax - graph.YMin);
    graph.YTicks = std::min(std::max(range + 1, 2), 15);
    graph.MaxXTicks = endAtTurn + 1;
    return graph;
}

}  // namespace quorvel::Statistics

namespace quorvel {

std::vector<StatisticsPlayerData> StatisticsPlayerData::Build(const GameZk& game, const GameStanding& displaying,
                                                              GameFogLevel fog, const std::vector<PlayerIDType>& pids,
                                                              bool showingPastTurn) {
    std::vector<StatisticsPlayerData> rows;
    for (const PlayerIDType id : pids) {
        rows.push_back({.PlayerID = id});
    }
    auto rowOf = [&rows](PlayerIDType id) -> StatisticsPlayerData* {
        const auto found = std::ranges::find(rows, std::optional(id), &StatisticsPlayerData::PlayerID);
        return found == rows.end() ? nullptr : &*found;
    };
    for (const auto& [id, territory] : displaying.Territories) {
        if (territory.OwnerPlayerID == TerritoryStanding::FogPlayerID ||
            territory.OwnerPlayerID == TerritoryStanding::AvailableForDistribution) {
            continue;
        }
        if (StatisticsPlayerData* row = rowOf(territory.OwnerPlayerID)) {
            ++row->NumTerritories;
            if (!territory.NumArmies.Fogged()) {
                row->NumArmies += territory.NumArmies.NumArmies();
            }
        }
    }
    for (StatisticsPlayerData& row : rows) {
        const PlayerIDType id = *row.PlayerID;
        if (id == TerritoryStanding::NeutralPlayerID) {
            row.Name = "Neutral";
            continue;
        }
        const GamePlayer& player = game.Players.at(id);
        const GamePlayerState* then =
            showingPastTurn ? SharedUtility::GetValueOrNull(displaying.PlayerState, id) : nullptr;
        row.State = then ? *then : player.State;
        const bool counts = (row.NumTerritories > 0 || ZkUtility::ContainsFoggedTerritories(fog)) &&
                            (*row.State == GamePlayerState::Playing || *row.State == GamePlayerState::Won);
        row.Income = counts ? player.Income(0, displaying, true, false).Total() : 0;
        row.Color = player.Color;
        row.Name = player.DisplayName();
    }
    return rows;
}

StatisticsPlayerData StatisticsPlayerData::BuildTeam(TeamIDType team,
                                                     const std::vector<StatisticsPlayerData>& members) {
    StatisticsPlayerData row{.TeamID = team, .Name = GamePlayer::TeamName(team)};
    for (const StatisticsPlayerData& member : members) {
        row.NumTerritories += member.NumTerritories;
        row.NumArmies += member.NumArmies;
        row.Income += member.Income;
    }
    return row;
}

}  // namespace quorvel
