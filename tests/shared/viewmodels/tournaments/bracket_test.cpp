/*
 * Builds tournaments in memory, lets TournamentBracketVM lay them out, and compares box corners,
 * connector lines and overall size with exact numbers. Elimination makes the tournament and
 * Corners reads the boxes back in the order of vm.Games, so the expected lists pin that order as
 * well. A round robin has no boxes in the view model; its geometry comes from RoundRobinCircle,
 * which is checked for fixed points and then for overlap across many team counts.
 */
#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/viewmodels/tournaments/tournament_bracket_vm.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;

// For elimination types the shared rounds-or-teams field holds rounds, so 3 rounds of two-team
// games means 8 teams and 4 + 2 + 1 games. The defaults give duels between single players.
Tournament Elimination(TournamentType type, int rounds, int teamsPerGame = 2, int teamSize = 1) {
    Tournament t;
    t.Type = type;
    t.NumberOfRoundsOrNumberOfTeams = rounds;
    t.TeamsPerGame = teamsPerGame;
    t.TeamSize = teamSize;
    return t;
}

// Picks one side of the bracket. Championship games are not flagged as losers' games, so they come
// back with losers == false.
std::vector<PointVM> Corners(const TournamentBracketVM& vm, bool losers) {
    std::vector<PointVM> corners;
    for (const auto& game : vm.Games) {
        if (game->IsLosersBracket == losers) {
            corners.push_back({game->X, game->Y});
        }
    }
    return corners;
}

TEST(Bracket, LaysOutASingleEliminationColumnByColumn) {
    const Tournament t = Elimination(TournamentType::SingleElimination, 3);
    const TournamentBracketVM vm(t);
    EXPECT_EQ(vm.SEDEGameWidth, 230);
    EXPECT_EQ(vm.SEDEGameHeight, 50);
    // A column is 255 wide, the box of 230 plus 25. Boxes in a pair stand 80 apart, and the next
    // pair starts at 168, which is two such steps plus 8. Each later box sits midway between its
    // feeders: (0 + 80) / 2 = 40, (168 + 248) / 2 = 208, then (40 + 208) / 2 = 124.
    EXPECT_THAT(Corners(vm, false), ElementsAre(PointVM{0, 0}, PointVM{0, 80}, PointVM{0, 168}, PointVM{0, 248},
                                                PointVM{255, 40}, PointVM{255, 208}, PointVM{510, 124}));
    EXPECT_EQ(vm.Height, 336);
    // Three columns of 255.
    EXPECT_EQ(vm.Width, 765);
    // The first pair of boxes meets in the box that they feed.
    EXPECT_THAT(std::vector<LineVM>(vm.Lines.begin(), vm.Lines.begin() + 4),
                ElementsAre(LineVM{230, 25, 240, 25}, LineVM{230, 105, 240, 105}, LineVM{240, 25, 240, 105},
                            LineVM{240, 65, 255, 65}));
    // Each of the three games with feeders takes four lines: a stub from either feeder, the
    // upright joining them, and the line onward. The first round has no feeders and adds none.
    EXPECT_EQ(vm.Lines.size(), 3u * 4u);
    // Keys are made of side, round and position, the last two counted from zero, so w_2_0 is the
    // final of three rounds.
    EXPECT_EQ(vm.GamesDict.at("w_2_0")->Y, 124);
    EXPECT_EQ(TournamentBracketGameVM::MakeKey(true, 3, 1), "l_3_1");
}

TEST(Bracket, MirrorsALargeBracketOfDuelsAroundTheFinal) {
    const Tournament t = Elimination(TournamentType::SingleElimination, 4);
    const TournamentBracketVM vm(t);
    // Four rounds need seven columns when mirrored: three on the left, the final in column 3, and
    // three on the right.
    EXPECT_EQ(vm.Width, 255 * 7);
    const TournamentBracketGameVM& final = *vm.GamesDict.at("w_3_0");
    EXPECT_EQ(final.X, 255 * 3);
    EXPECT_FALSE(final.IsRightSide);
    // The first round has 8 games, so position 4 is the first of the right half. It stands in the
    // outermost column, 6.
    const TournamentBracketGameVM& rightTop = *vm.GamesDict.at("w_0_4");
    EXPECT_TRUE(rightTop.IsRightSide);
    EXPECT_EQ(rightTop.X, 255 * 6);
    EXPECT_EQ(rightTop.Y, 0) << "The right half starts again at the top";
    // On the right side play moves leftwards, so the connector leaves from the box's left edge,
    // which is X itself, rather than from X + 230.
    EXPECT_EQ(rightTop.ForwardConnectorPoint().X, 255 * 6);
    // Looks for the stub by its start: the left edge of that box at half its height of 50. It must
    // run 10 to the left, away from the box.
    const auto stub = std::ranges::find_if(vm.Lines, [&](const LineVM& l) { return l.X1 == 255 * 6 && l.Y1 == 25; });
    ASSERT_NE(stub, vm.Lines.end());
    EXPECT_EQ(stub->X2, 255 * 6 - 10);

    EXPECT_EQ(TournamentBracketVM(Elimination(TournamentType::SingleElimination, 4, 3)).Width, 255 * 4)
        << "Games of three are drawn one-sided";
}

TEST(Bracket, LaysOutADoubleEliminationWithItsChampionshipGames) {
    const Tournament t = Elimination(TournamentType::DoubleElimination, 2);
    const TournamentBracketVM vm(t);
    // Two rounds give 2 + 1 winners' games, and the last two corners are the championship games.
    // The second winners' game stands at 382 rather than 255, since the losers' side below already
    // fills two columns.
    EXPECT_THAT(Corners(vm, false),
                ElementsAre(PointVM{0, 0}, PointVM{0, 80}, PointVM{382, 40}, PointVM{764, 131}, PointVM{1024, 131}));
    EXPECT_THAT(Corners(vm, true), ElementsAre(PointVM{0, 183}, PointVM{255, 183}));
    // The losers' row starts at 183 and takes one step of 80, which makes 263. The width is the
    // last championship box's 1024 plus its 230.
    EXPECT_EQ(vm.Height, 263);
    EXPECT_EQ(vm.Width, 1254);
    // The first pair joins as in single elimination, but its onward line is stretched to 382. The
    // fifth line is a single straight one at 183 + 25 = 208, because a losers' game feeding the
    // next at the same height needs no upright.
    EXPECT_THAT(std::vector<LineVM>(vm.Lines.begin(), vm.Lines.begin() + 5),
                ElementsAre(LineVM{230, 25, 240, 25}, LineVM{230, 105, 240, 105}, LineVM{240, 25, 240, 105},
                            LineVM{240, 65, 382, 65}, LineVM{230, 208, 255, 208}));
}

TEST(Bracket, ADoubleEliminationOfOneRoundHasNoLosersBracket) {
    const TournamentBracketVM vm(Elimination(TournamentType::DoubleElimination, 1));
    EXPECT_THAT(Corners(vm, true), testing::IsEmpty());
    EXPECT_TRUE(vm.Lines.empty());
    // One opening game plus the two championship games. With no pair of feeders and no losers'
    // side, no line is drawn.
    EXPECT_EQ(vm.Games.size(), 3u);
}

TEST(Bracket, ARoundRobinIsACircleOfFixedSize) {
    Tournament t;
    t.Type = TournamentType::RoundRobin;
    // No team count is set, so the size cannot come from the number of teams.
    const TournamentBracketVM vm(t);
    EXPECT_TRUE(vm.Games.empty());
    EXPECT_EQ(vm.Width, 700);
    EXPECT_EQ(vm.Height, 430);
}

TEST(Bracket, ListsTheWinnerOfTheUpperGameFirst) {
    Tournament t = Elimination(TournamentType::SingleElimination, 2);
    for (int id : {1, 2, 3, 4}) {
        TournamentPlayer player;
        player.PlayerID = PlayerIDType(id);
        player.State = TournamentPlayerState::Playing;
        t.Players[player.PlayerID] = player;
    }
    const auto game = [](int round, int position, std::initializer_list<int> players) {
        TournamentGame g;
        g.RoundNumber = round;
        g.PositionFromTop = position;
        // GameInfo is optional and must exist before players can be put into it.
        g.GameInfo.emplace();
        for (int id : players) {
            g.GameInfo->Players[PlayerIDType(id)] = GamePlayerState::Playing;
        }
        return g;
    };
    // Players 3 and 4 meet in the upper game, 1 and 2 in the lower one, and 1 and 4 reach the
    // final. Order by ID would list 1 first; order by feeding game lists 4 first, because 4 came
    // from position 0.
    t.Games = {game(0, 0, {3, 4}), game(0, 1, {1, 2}), game(1, 0, {1, 4})};
    const TournamentBracketVM vm(t);
    const auto& final = *vm.GamesDict.at("w_1_0")->TeamsOpt;
    // Stops here if a team is missing, since the next checks index both.
    ASSERT_EQ(final.size(), 2u);
    EXPECT_EQ(final[0].Players.front().PlayerID, PlayerIDType(4));
    EXPECT_EQ(final[1].Players.front().PlayerID, PlayerIDType(1));
    EXPECT_FALSE(vm.GamesDict.at("w_0_0")->TeamsOpt->empty());
}

TEST(Bracket, TakesTheSizesItIsGiven) {
    // The compact sizes that the bracket screen draws with.
    const BracketSizing compact{.TeamGameWidth = 80,
                                .IndividualGameWidth = 145,
                                .VerticalSpacing = 10,
                                .HorizontalSpacing = 15,
                                .GapSize = 4,
                                .LineDistanceFromGame = 8};
    const Tournament duels = Elimination(TournamentType::SingleElimination, 2);
    const TournamentBracketVM vm(duels, compact);
    EXPECT_EQ(vm.SEDEGameWidth, 145);
    EXPECT_EQ(vm.SEDEGameHeight, 50);
    // The second box of the first round stands a box and a spacing lower; the final a column of 160 across.
    EXPECT_THAT(Corners(vm, false), ElementsAre(PointVM{0, 0}, PointVM{0, 60}, PointVM{160, 30}));
    // The stub starts at the box's right edge, 145, and runs the given line distance of 8 to 153,
    // at half the height of 50.
    EXPECT_EQ(vm.Lines.front(), (LineVM{145, 25, 153, 25}));
    const Tournament pairs = Elimination(TournamentType::SingleElimination, 2, 2, 2);
    // With two players per team the team width of 80 applies instead of the individual width of
    // 145.
    EXPECT_EQ(TournamentBracketVM(pairs, compact).SEDEGameWidth, 80);
}

TEST(Bracket, SpreadsARoundRobinsTeamsAroundTheCircle) {
    const RoundRobinCircle circle;
    // The default circle is centred on (525, 372) with a radius of 300. Team 0 stands at angle
    // zero, the rightmost point, and four teams are a quarter turn apart.
    EXPECT_EQ(circle.TeamPoint(0, 4), (PointVM{825, 372}));
    const PointVM top = circle.TeamPoint(1, 4);
    // Compared with a tolerance, because sines and cosines of these angles do not come out exact
    // in floating point.
    EXPECT_NEAR(top.X, 525, 1e-3);
    EXPECT_NEAR(top.Y, 72, 1e-3);  // counter-clockwise, so the second team stands at the top
    EXPECT_NEAR(circle.TeamPoint(2, 4).X, 225, 1e-3);
}

TEST(Bracket, FitsARoundRobinToANarrowViewWithEveryBoxApartAndInside) {
    // With 1200 to fill, the circle keeps its full width of 1050 and equal radii; it does not grow
    // into the spare room.
    const RoundRobinCircle wide = RoundRobinCircle::Fitting(1200, 8, 30);
    EXPECT_EQ(wide.Width, 1050);
    EXPECT_EQ(wide.Radius, 300);
    EXPECT_EQ(wide.RadiusY, 300);
    for (const float tallest : {30.f, 150.f}) {
        for (int n = 2; n <= 20; ++n) {
            const RoundRobinCircle phone = RoundRobinCircle::Fitting(358, n, tallest);
            SCOPED_TRACE(fmt::format("{} teams, boxes {} high", n, tallest));
            EXPECT_LE(phone.Width, 358);
            // On the narrow view the height is not squeezed along with the width: the vertical
            // radius stays at 300 or more, so the circle becomes a tall ellipse.
            EXPECT_GE(phone.RadiusY, 300);
            std::vector<PointVM> boxes;
            for (int k = 0; k < n; ++k) {
                // The same angle that TeamPoint gives team k, passed on because BoxCentre places
                // the box from both the point and its direction.
                const float angle = static_cast<float>(k * 2 * std::numbers::pi / n);
                boxes.push_back(phone.BoxCentre(phone.TeamPoint(k, n), angle));
                // BoxCentre returns a middle, so half the box is taken off or added to test each
                // edge against the view.
                EXPECT_GE(boxes.back().X - phone.BoxWidth / 2, 0);
                EXPECT_LE(boxes.back().X + phone.BoxWidth / 2, phone.Width);
                EXPECT_GE(boxes.back().Y - tallest / 2, 0);
                EXPECT_LE(boxes.back().Y + tallest / 2, phone.Height);
            }
            for (std::size_t a = 0; a < boxes.size(); ++a) {
                for (std::size_t b = a + 1; b < boxes.size(); ++b) {
                    // Two boxes of equal size are apart when their centres differ by a full width
                    // across or a full height down; either one is enough. Touching edges are
                    // allowed.
                    EXPECT_TRUE(std::abs(boxes[a].X - boxes[b].X) >= phone.BoxWidth ||
                                std::abs(boxes[a].Y - boxes[b].Y) >= tallest)
                        << "teams " << a << " and " << b << " meet";
                }
            }
        }
    }
}

}  // namespace
}  // namespace quorvel::test
