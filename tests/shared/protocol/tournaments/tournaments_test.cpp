/*
 * Pins the arithmetic and text of tournaments with worked values: games per round, free places,
 * prizes, creation costs and the start count at its limit. One test reads a tournament from bytes
 * and checks it against them before changing its prizes. Another builds players by hand to see how
 * they form sides and how a game finds its sides.
 */
#include <gmock/gmock.h>

#include "shared/foundation/collections/sequences.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/tournaments/tournament.hpp"
#include "shared/protocol/tournaments/tournament_info.hpp"
#include "tests/support/binary.hpp"

namespace quorvel {
namespace {

using enum TournamentType;
using testing::ElementsAre;
using TournamentUtility::TournamentTeam;

// Rounds count from zero, so asking for n rounds reaches index n - 1.
std::vector<int> GamesPerRound(TournamentType type, int rounds, bool losers) {
    std::vector<int> games;
    for (int round = 0; round < rounds; ++round) {
        games.push_back(Tournament::NumberOfGamesInRoundStatic(type, round, 3, 2, losers));
    }
    return games;
}

TEST(Tournament, SizesItsBrackets) {
    EXPECT_THAT(GamesPerRound(SingleElimination, 3, false), ElementsAre(4, 2, 1));
    EXPECT_THAT(GamesPerRound(DoubleElimination, 5, false), ElementsAre(4, 2, 1, 1, 1));
    EXPECT_THAT(GamesPerRound(DoubleElimination, 4, true), ElementsAre(2, 2, 1, 1));
    // One round more than the bracket has: index 3 is refused for single elimination and index 5
    // for the double one, while a round robin is refused at index 0 already.
    EXPECT_THROW(GamesPerRound(SingleElimination, 4, false), AssertFailedException);
    EXPECT_THROW(GamesPerRound(DoubleElimination, 6, false), AssertFailedException);
    EXPECT_THROW(GamesPerRound(RoundRobin, 1, false), AssertFailedException);

    // Three rounds with two teams a game start from 2^3 = 8 teams, or 16 players at two a team; 5
    // are accepted, which leaves 11.
    const TournamentInfo info{.NumPlayersAccepted = 5, .NumRounds = 3, .TeamSize = 2, .TeamsPerGame = 2};
    EXPECT_EQ(info.DESESpacesLeft(), 11);
}

TEST(Tournament, ReadsItsWireForm) {
    const char* bytes =
        "01 '1;r' 00 01 #12 01 #1 01 00 01 #5 01 01 #1 #7 04 #4 #1 00 #0 #2 #44 "
        "01 '9' #44 00 02 #3 01 #0 01 '{\"1\":70}' 00 #0 ~0 00 00 01 #1 01 #2 01 #0 01 D000";
    auto tournament = DeserializeBinaryHelper<Tournament>(test::Hex(bytes));
    test::ExpectWire(tournament, bytes);
    EXPECT_EQ(tournament.ToString(), "ID=44, State=Playing, Type=DoubleElimination, IsOpen=OpenSecret");
    EXPECT_EQ(tournament.Games.at(0).GameInfo.value().Players.at(PlayerIDType(7)), GamePlayerState::Won);
    EXPECT_TRUE(tournament.IsCoin());
    tournament.SetPrizesDict({{1, 56}});
    EXPECT_EQ(tournament.Prizes, R"({"1":56})");
}

TEST(Tournament, GroupsPlayersIntoSides) {
    Tournament tournament{.TeamSize = 2};
    // The ids go in out of order, yet the sides come out by team: team 0 has one player and takes
    // the name P20, while team 1 has two and is called Team B. The declined player 40 adds no
    // side.
    for (const auto& [id, team] : {std::pair(30, 1), {20, 0}, {10, 1}}) {
        tournament.Players[PlayerIDType(id)] = {.Player = {.Name = "P" + std::to_string(id)},
                                                .PlayerID = PlayerIDType(id),
                                                .State = TournamentPlayerState::Playing,
                                                .TeamID = TeamIDType(team)};
    }
    tournament.Players[PlayerIDType(40)].State = TournamentPlayerState::Declined;

    const auto teams = TournamentUtility::GetTeams(tournament);
    EXPECT_THAT(SharedUtility::Select(teams, &TournamentTeam::Name), ElementsAre("P20", "Team B"));
    const TournamentGame game{.GameInfo = TournamentGameInfo{{{PlayerIDType(10), GamePlayerState::Playing}}}};
    EXPECT_THAT(SharedUtility::Select(TeamsInGame(teams, game), &TournamentTeam::UniqueTeamID), ElementsAre(1));
    EXPECT_TRUE(TeamsInGame(teams, TournamentGame()).empty());

    // With one player a side, the player's id becomes the side's id: 10 and 30 share team 1 but
    // come out apart.
    tournament.TeamSize = 1;
    EXPECT_THAT(SharedUtility::Select(TournamentUtility::GetTeams(tournament), &TournamentTeam::UniqueTeamID),
                ElementsAre(10, 20, 30));
}

// The first two rows differ only in type, as do the last two: double elimination keeps the first
// two prizes, adds a third and costs exactly that much more, 24 - 12 = 12 and 900 - 604 = 296. A
// fee of 0 still gives prizes, 2 and 1.
TEST(TournamentCoinStructure, SplitsThePool) {
    const struct {
        TournamentType Type;
        int Players, Fee, Extra, TeamSize, Cost;
        TournamentPrizes Prizes;
    } cases[] = {
        {SingleElimination, 8, 10, 0, 1, 12, {{1, 56}, {2, 25}}},
        {DoubleElimination, 8, 10, 0, 1, 24, {{1, 56}, {2, 25}, {3, 12}}},
        {SingleElimination, 8, 0, 0, 1, 5, {{1, 2}, {2, 1}}},
        {SingleElimination, 16, 100, 500, 2, 604, {{1, 1388}, {2, 594}}},
        {DoubleElimination, 16, 100, 500, 2, 900, {{1, 1388}, {2, 594}, {3, 296}}},
    };
    for (const auto& c : cases) {
        const auto terms = TournamentCoinStructure::Create(208, c.Type, c.Players, c.Fee, c.Extra, c.TeamSize, 2);
        EXPECT_EQ(terms.CreationCost, c.Cost);
        EXPECT_EQ(terms.Prizes, c.Prizes) << c.Cost;
    }
    EXPECT_EQ(TournamentCoinStructure::GetCreationCost(160, 8, 0), 2);
    EXPECT_EQ(TournamentCoinStructure::GetCreationCost(161, 9, 0), 6);
    EXPECT_ANY_THROW(TournamentCoinStructure::Create(208, RoundRobin, 8, 10, 0, 1, 2));
}

TEST(TournamentCoinStructure, DescribesItsTerms) {
    // Places are given here in reverse but listed from the first. 1056 gets its comma, and a prize
    // of 1 the singular "coin".
    const TournamentPrizes prizes{{2, 1}, {1, 1056}};
    EXPECT_EQ(TournamentCoinStructure::ToText(TournamentState::WaitingForPlayers, 12, 10, prizes, false, true, false),
              "Creation cost: 12 coins.Entry fee: 10 coins.  1st place prize: up to 1,056 coins.  "
              "2nd place prize: up to 1 coin.  ");
    EXPECT_EQ(TournamentCoinStructure::ToText(TournamentState::WaitingForPlayers, 12, 0, {{1, 2}}, false, false, true),
              "Entry fee: Free!  \n1st place prize: 2 coins.  \n");
    // In the playing state the text is empty, even with a cost, a fee and all three flags set.
    EXPECT_EQ(TournamentCoinStructure::ToText(TournamentState::Playing, 12, 10, {}, true, true, true), "");
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

TEST(TournamentSize, StopsAtTheLargestNumberRatherThanWrap) {
    // 4^3 = 64 teams of 2 give 128 players. The limit holds for the last product too: 2^30 teams
    // fit in an int, 2^30 x 4 = 2^32 players do not. In 32 bits 10^10 would wrap to 1410065408,
    // still positive, so its sign would not show the overflow. No rounds leave 3^0 = 1 team, and a
    // negative count gives 0.
    const struct {
        int PerGame, Rounds, TeamSize, Players;
    } cases[] = {
        {4, 3, 2, 128},       {2, 10, 1, 1024}, {2, 31, 1, INT_MAX},  // 2^31 does not fit
        {10, 10, 1, INT_MAX},  // nor does 10^10, which would wrap to a small number
        {2, 30, 4, INT_MAX},   // the teams fit, the players do not
        {3, 0, 1, 1},         {2, -1, 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tournament::IdealStartPlayerCountSEDE(c.PerGame, c.Rounds, c.TeamSize), c.Players)
            << c.PerGame << "^" << c.Rounds << " x" << c.TeamSize;
    }
}

}  // namespace
}  // namespace quorvel
