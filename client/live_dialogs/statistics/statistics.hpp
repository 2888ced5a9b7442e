#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/game/game_enums.hpp"

namespace quorvel {

class GameZk;
class ITurnSource;

/// The lines of a game's history, one for each player or team, as the statistics and the end of the game chart them.
namespace Statistics {

/// The numbers are stable: the graphs tab names its choices after them.
enum class GraphMetric {
    ArmiesControlled = 0,
    TerritoriesControlled,
    BaseArmiesReceivedPerTurn,
    ArmiesActuallyDeployedEachTurn,
    CumulativeLuck,
    CumulativeOffensiveLuck,
    CumulativeDefensiveLuck
};
inline constexpr int kNumMetrics = 7;

std::string ToFriendlyString(GraphMetric metric);

struct Point {
    float X = 0;
    float Y = 0;
    bool operator==(const Point&) const = default;
};

struct Series {
    std::string Name;
    /// None for a player, or a whole team, without a colour.
    std::optional<GameColor> Color;
    std::vector<Point> Points;
    /// A colour of its own, as 0xRRGGBB, for a line that belongs to nobody.
    std::optional<int> Rgb;
};

/// All that a chart needs to draw the lines.
struct Graph {
    std::vector<Series> Lines;
    std::string XTitle = "Turn Number";
    std::string YTitle;
    float XMin = 0;
    float XMax = 1;
    float YMin = 0;
    float YMax = 1;
    int YTicks = 2;
    /// Fewer x ticks than this would repeat turns.
    int MaxXTicks = 2;
    /// Added to a point's x for the turn that it shows.
    int LabelOffset = 0;
    GraphMetric Metric = GraphMetric::ArmiesControlled;
    bool Commerce = false;

    /// What a point's hint says, for a chart that is not of turns; the turns' wording unless set.
    std::function<std::string(const Series&, const Point&)> PointTextOpt;

    /// "Ann had 12 armies on turn 3"
    std::string HoverText(const Series& line, const Point& point) const;
};

/// The turns from `startAtTurn` up to `endAtTurn`, which must all be in the source, replayed on the standing after
/// distribution. Exactly one of players and teams is given.
Graph RenderGraph(const GameZk& game, ITurnSource& turns, int startAtTurn, int endAtTurn, GraphMetric metric,
                  const std::optional<std::vector<PlayerIDType>>& players,
                  const std::optional<std::vector<TeamIDType>>& teams, bool commerce);

}  // namespace Statistics

}  // namespace quorvel

namespace quorvel {

class GameStanding;

/// One row of the statistics tables: a player, the neutral land, or a team.
struct StatisticsPlayerData {
    std::optional<PlayerIDType> PlayerID;
    std::optional<TeamIDType> TeamID;
    std::string Name;
    int NumTerritories = 0;
    int NumArmies = 0;
    int Income = 0;
    std::optional<GamePlayerState> State;
    /// Absent for a team, the neutral row and a player without a colour, which show in neutral grey.
    std::optional<GameColor> Color;

    /// One row for each id, in their order; the neutral id gives the neutral row. Territories whose owner is hidden
    /// count for nobody. While the game shows a past turn or plays back the latest (`showingPastTurn`), a player's
    /// state is the one of that turn, where the standing records it, so that a player eliminated later still shows
    /// as playing, with an income, on the turns before.
    static std::vector<StatisticsPlayerData> Build(const GameZk& game, const GameStanding& displaying, GameFogLevel fog,
                                                   const std::vector<PlayerIDType>& pids, bool showingPastTurn);
    static StatisticsPlayerData BuildTeam(TeamIDType team, const std::vector<StatisticsPlayerData>& members);
};

}  // namespace quorvel
