#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/geometry/shapes.hpp"
#include "shared/protocol/tournaments/tournament.hpp"

namespace quorvel {

class TournamentBracketVM;

/// One game box of a bracket, placed by its top-left corner.
class TournamentBracketGameVM {
public:
    TournamentBracketGameVM(const TournamentBracketVM& vm, int roundNumber, int gamePosition, bool isLosersBracket,
                            bool isRightSide);

    const TournamentBracketVM* VM;
    /// Absent for a round that has not been reached.
    std::optional<TournamentGame> GameOpt;
    std::optional<std::vector<TournamentUtility::TournamentTeam>> TeamsOpt;
    int RoundNumber;
    int GamePosition;
    bool IsLosersBracket;
    /// On the right half of a two-sided bracket, whose lines lead left.
    bool IsRightSide;
    float X = 0;
    float Y = 0;
    std::string Key;

    /// "w_2_0" for the winners' game of round 2 at the top.
    static std::string MakeKey(bool isLosersBracket, int roundNumber, int gamePosition);
    /// The middle of the edge that its line leaves by.
    PointVM ForwardConnectorPoint() const;
};

/// The sizes of an elimination bracket's drawing, in layout units; a view picks its own.
struct BracketSizing {
    int TeamGameWidth = 130;
    int IndividualGameWidth = 230;
    int VerticalSpacing = 30;
    int HorizontalSpacing = 25;
    int GameHeightMultiplier = 25;
    int GapSize = 8;
    int LineDistanceFromGame = 10;
};

/// Where a round robin's teams stand: evenly around a circle in the middle of the drawing, the boxes of the left
/// half moved left and those of the right half moved right so that lines meet their inner edges.
struct RoundRobinCircle {
    float Width = 1050;
    float Height = 744;
    /// Across and up: equal, a circle, unless the drawing was fitted to a narrow view.
    float Radius = 300;
    float RadiusY = 300;
    float BoxWidth = 100;
    float RowHeight = 30;
    float Shift = 50;

    /// The drawing for a view `room` wide whose tallest team box is `tallestBox` high: the circle above where it
    /// fits; in a narrower view an upright oval that fills the width, tall enough that no two boxes of `teams` meet,
    /// so that a phone shows every name at full size and scrolls the drawing down only.
    static RoundRobinCircle Fitting(float room, int teams, float tallestBox);

    /// Where team k of n stands, from the drawing's top-left corner with y down: counter-clockwise from the right.
    PointVM TeamPoint(int k, int n) const;
    /// The centre of the box of the team standing at `point` at the angle `radians`: moved outwards from the
    /// upright centre line, so that lines meet the box's inner edge.
    PointVM BoxCentre(PointVM point, float radians) const;
};

/// Where the bracket view of a tournament draws each game and connector, computed once without drawing anything.
class TournamentBracketVM {
public:
    explicit TournamentBracketVM(const Tournament& tournament, BracketSizing sizing = {});
    TournamentBracketVM(const TournamentBracketVM&) = delete;
    TournamentBracketVM& operator=(const TournamentBracketVM&) = delete;

    /// In the order they were laid out. Each points back at this model.
    std::vector<std::unique_ptr<TournamentBracketGameVM>> Games;
    Dictionary<std::string, TournamentBracketGameVM*> GamesDict;
    std::vector<LineVM> Lines;
    const Tournament& TournamentRef;
    const BracketSizing Sizing;
    std::vector<TournamentUtility::TournamentTeam> Teams;
    int Width = 0;
    int Height = 0;
    int SEDEGameWidth = 0;
    int SEDEGameHeight = 0;

    TournamentBracketGameVM& AddGame(int roundNumber, int gamePosition, bool isLosersBracket, bool isRightSide);
    int TeamsPerGame() const { return TournamentRef.TeamsPerGame.value_or(0); }
    int Rounds() const { return TournamentRef.NumberOfRoundsOrNumberOfTeams; }
    int GamesInRound(int round, bool isLosersBracket) const;
    /// Lists the team that came from the upper game that fed a box above the one from the lower.
    void SortTeamsWithinGamesSEDE();

private:
    TournamentBracketGameVM* Find(bool isLosersBracket, int round, int position) const;
    TournamentBracketGameVM* LosersFinal() const;
};

namespace TournamentBracketSingleElimVM {
void Go(TournamentBracketVM& vm);
void AddGames(TournamentBracketVM& vm);
void AddLines(TournamentBracketVM& vm);
}  // namespace TournamentBracketSingleElimVM

/// The winners bracket on top, the losers bracket below it, and the two championship games to their right.
namespace TournamentBracketDoubleElimVM {
void Go(TournamentBracketVM& vm);
/// The width of its columns and the height kept for it.
PointVM InitWinnersBracket(TournamentBracketVM& vm);
/// The width of its columns and its height, which is -5 when there is no losers bracket.
PointVM InitLosersBracket(TournamentBracketVM& vm, float yOffset);
void DrawLines(TournamentBracketVM& vm, const std::vector<TournamentBracketGameVM*>& games);
/// The width that they add.
int AddChampionshipGames(TournamentBracketVM& vm, float maxWinnerLosersWidth, bool noLosersBracket, int height);
}  // namespace TournamentBracketDoubleElimVM

namespace TournamentBracketRoundRobinVM {
inline constexpr int Radius = 200;
inline constexpr int XOffset = 150;
inline constexpr int YOffset = 15;
void Go(TournamentBracketVM& vm);
}  // namespace TournamentBracketRoundRobinVM

}  // namespace quorvel
