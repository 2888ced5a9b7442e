#include "shared/protocol/ladders/ladder.hpp"

#include <gmock/gmock.h>

#include "server/games/lobby/arranged_game.hpp"
#include "server/games/store/game_store.hpp"
#include "server/net/server_core.hpp"
#include "shared/protocol/requests/community_requests.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "tests/server/games/game_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::SizeIs;

class LaddersTest : public GamesTest {
protected:
    LaddersTest() {
        for (const char* name : {"Ann", "Bob", "Cat", "Dan"}) {
            People.push_back(MakeAccount(fmt::format("{}@example.org", name), name));
        }
    }

    /// A game of the ladder between the sides, as the server makes one.
    GameIDType Make(std::optional<LadderIDType> ladder, const std::vector<std::vector<PlayerIDType>>& sides) {
        return Core().WriteThenPush([&](server::Transaction& db, server::AfterCommitActions& after) {
            const GameIDType id = server::MakeArrangedGame(Core(), db, after, Rules(), sides);
            server::GameStore store(Core(), db);
            server::HostedGame game = store.Load(id);
            auto linked = std::make_shared<GameSettings>(game.Settings());
            linked->LadderID = ladder;
            game.Game.LinkSettings(linked);
            game.SetCachedSettingsString();
            store.Save(game);
            return id;
        });
    }

    void GiveUp(const Account& who, GameIDType game) {
        ASSERT_FALSE(Client->Ask(Message::SurrenderAsync, who.Login(), game, true, false).Error);
    }

    std::optional<LadderStat> StatOf(const Account& who, LadderEnum ladder) {
        const std::vector<LadderStat> stats = Client->Ask(Message::GetLadderStatsAsync, who.Login()).Value.value();
        for (const LadderStat& stat : stats) {
            if (stat.LadderID == LadderIDType(static_cast<int>(ladder))) {
                return stat;
            }
        }
        return std::nullopt;
    }

    std::vector<Account> People;
};

TEST_F(LaddersTest, ATeamGameOfATeamLadderMovesEveryPlayersStanding) {
    const auto& [ann, bob, cat, dan] = std::tie(People[0], People[1], People[2], People[3]);
    const GameIDType game =
        Make(LadderIDType(static_cast<int>(LadderEnum::TwoVersusTwo)), {{ann.ID, bob.ID}, {cat.ID, dan.ID}});
    GiveUp(cat, game);
    GiveUp(dan, game);

    const LadderStat winner = StatOf(ann, LadderEnum::TwoVersusTwo).value();
    const LadderStat loser = StatOf(cat, LadderEnum::TwoVersusTwo).value();
    EXPECT_GT(winner.Team.CurrentRating, loser.Team.CurrentRating);
    EXPECT_EQ(StatOf(bob, LadderEnum::TwoVersusTwo)->Team.CurrentRating, winner.Team.CurrentRating);
    EXPECT_EQ(winner.Team.CurrentRank, 1);
    EXPECT_EQ(StatOf(bob, LadderEnum::TwoVersusTwo)->Team.CurrentRank, 1);  // one rating, one rank
    EXPECT_EQ(loser.Team.CurrentRank, 3);
    EXPECT_FALSE(StatOf(ann, LadderEnum::OneVersusOne));
}

TEST_F(LaddersTest, OnlyAGameOfTheLaddersShapeWithOneWinningSideCounts) {
    const auto& [ann, bob, cat, dan] = std::tie(People[0], People[1], People[2], People[3]);
    // Sides of one on a ladder of two, and a game of no ladder, leave the standings alone.
    const GameIDType wrongShape = Make(LadderIDType(static_cast<int>(LadderEnum::TwoVersusTwo)), {{ann.ID}, {bob.ID}});
    GiveUp(bob, wrongShape);
    const GameIDType noLadder = Make(std::nullopt, {{ann.ID}, {bob.ID}});
    GiveUp(bob, noLadder);
    EXPECT_FALSE(StatOf(ann, LadderEnum::TwoVersusTwo));
    EXPECT_THAT(*Client->Ask(Message::GetLadderStatsAsync, ann.Login()).Value, SizeIs(0));

    const GameIDType duel = Make(LadderIDType(static_cast<int>(LadderEnum::OneVersusOne)), {{cat.ID}, {dan.ID}});
    GiveUp(dan, duel);
    EXPECT_GT(StatOf(cat, LadderEnum::OneVersusOne)->Team.CurrentRating,
              StatOf(dan, LadderEnum::OneVersusOne)->Team.CurrentRating);
}

TEST_F(LaddersTest, TheCommunityTabShowsEachLaddersBestTeamsAndLatestGames) {
    const auto& [ann, bob, cat, dan] = std::tie(People[0], People[1], People[2], People[3]);
    const LadderIDType duels(static_cast<int>(LadderEnum::OneVersusOne));
    const GameIDType first = Make(duels, {{ann.ID}, {bob.ID}});
    GiveUp(bob, first);
    const GameIDType second = Make(duels, {{cat.ID}, {ann.ID}});
    GiveUp(cat, second);

    const CommunityTabData tab = Client->Ask(Message::GetCommunityTabAsync, Auth()).Require();
    const auto ladder = std::ranges::find(tab.Ladders, duels, &CommunityTabLadder::LadderID);
    ASSERT_NE(ladder, tab.Ladders.end());
    ASSERT_THAT(ladder->Teams, SizeIs(3));
    EXPECT_EQ(tab.LadderTeamNames.at(ladder->Teams[0].ID), "Ann") << "two wins rank first";
    ASSERT_THAT(ladder->Games, SizeIs(2));
    const LadderGameInfo& latest = ladder->Games[0];
    EXPECT_EQ(latest.Game.GameID, second);
    ASSERT_THAT(latest.Teams, SizeIs(2));
    EXPECT_EQ(tab.LadderTeamNames.at(latest.WinningTeam.value().ID), "Ann");
    EXPECT_EQ(
        tab.LadderTeamNames.at(latest.Teams[0].ID == latest.WinningTeam->ID ? latest.Teams[1].ID : latest.Teams[0].ID),
        "Cat");
}

}  // namespace
}  // namespace quorvel::test
