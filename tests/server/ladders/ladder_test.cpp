#include "shared/protocol/ladders/ladder.hpp"

#include <gmock/gmock.h>

#include "server/accounts/accounts.hpp"
#include "server/games/lobby/arranged_game.hpp"
#include "server/games/store/game_store.hpp"
#include "server/ladders/ladder_handlers.hpp"
#include "server/ladders/ladders.hpp"
#include "server/net/server_core.hpp"
#include "server/templates/template_store.hpp"
#include "shared/foundation/messages/pushed_message_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/messaging/message_frame.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/community_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/ladder_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "tests/server/games/game_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::SizeIs;

constexpr LadderIDType kOneVersusOne(static_cast<int>(LadderEnum::OneVersusOne));
constexpr LadderIDType kTwoVersusTwo(static_cast<int>(LadderEnum::TwoVersusTwo));
constexpr LadderIDType kSeasonal(static_cast<int>(LadderEnum::Seasonal));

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

    /// Plays the ladder's games on the grid map.
    void PlayOnGrid(LadderIDType ladder) {
        Core().Db.Write([&](server::Transaction& db) {
            GameTemplate played = TemplateRules();
            played.ID = GameTemplate::NonAssignedTemplateID;
            played.TemplateName = "Grid ladder";
            played.TemplateOwner = People[0].ID;
            server::Ladders::DefineTemplate(db, ladder, server::Templates(db).Create(played));
        });
    }

    LadderPage PageFor(const Account& who, LadderIDType ladder) {
        return Client->Ask(Message::GetLadderAsync, who.Login(), ladder).Require();
    }

    void Join(const Account& who, LadderIDType ladder, int gamesAtOnce = 1) {
        ASSERT_FALSE(Client->Ask(Message::JoinLadderAsync, who.Login(), ladder, gamesAtOnce).Error);
    }

    /// The players of each game of the page, by name, the game's side by side.
    std::vector<std::vector<std::string>> Pairings(const LadderPage& page) {
        std::vector<std::vector<std::string>> pairings;
        for (const LadderGameInfo& game : page.Games) {
            auto& names = pairings.emplace_back();
            for (const LadderTeam& team : game.Teams) {
                names.push_back(page.TeamNames.at(team.ID));
            }
        }
        return pairings;
    }

    std::vector<Account> People;
};

TEST_F(LaddersTest, TheServerPairsTwoPlayersWhoJoinedTheOneVersusOneLadderAndTheGamesEndMovesTheStandings) {
    const auto& [ann, bob] = std::tie(People[0], People[1]);
    PlayOnGrid(kOneVersusOne);
    Join(ann, kOneVersusOne);
    EXPECT_THAT(PageFor(ann, kOneVersusOne).Games, SizeIs(0));  // nobody to play yet
    SocketClient annsDevice(Port(), ann.Cookie());
    ASSERT_TRUE(annsDevice.Ask(Message::SubscribeAsync, std::vector{fmt::format("MyGames.{}", ann.ID)}).Value->empty());
    Join(bob, kOneVersusOne);

    const LadderPage made = PageFor(ann, kOneVersusOne);
    ASSERT_THAT(made.Games, SizeIs(1));
    // The first to join, who waits with the ladder's page open, hears of the game at once.
    std::optional<Bytes> told;
    do {
        told = annsDevice.NextPush();
    } while (told && OpenedFrame(*told).Header.Type != MessageTypes::GameUpdated);
    EXPECT_TRUE(told) << "no word of the game";
    EXPECT_THAT(Pairings(made), ElementsAre(ElementsAre("Ann", "Bob")));
    EXPECT_FALSE(made.Games[0].Game.FinishedOn);
    EXPECT_TRUE(made.Joined());
    EXPECT_THAT(made.Teams, SizeIs(0));  // nobody is ranked before a game of theirs ends
    const GameIDType game = made.Games[0].Game.GameID;
    EXPECT_EQ(StateOf(ann, game), GameState::Playing);
    EXPECT_TRUE(Details(bob, game).LinkedSettings().LadderID == kOneVersusOne);
    EXPECT_TRUE(Details(bob, game).LinkedSettings().RankedGame);

    GiveUp(bob, game);
    const LadderPage ended = PageFor(bob, kOneVersusOne);
    ASSERT_THAT(ended.Teams, SizeIs(2));
    EXPECT_EQ(ended.TeamNames.at(ended.Teams[0].ID), "Ann");
    EXPECT_EQ(ended.Teams[0].CurrentRank, 1);
    EXPECT_EQ(ended.Teams[1].CurrentRank, 2);
    EXPECT_GT(ended.Teams[0].CurrentRating, ended.Teams[1].CurrentRating);
    EXPECT_EQ(ended.MyTeam->CurrentRating, ended.Teams[1].CurrentRating);
    ASSERT_TRUE(ended.Games[0].WinningTeam);
    EXPECT_EQ(ended.Games[0].WinningTeam->ID, ended.Teams[0].ID);
    EXPECT_TRUE(ended.Games[0].Game.FinishedOn);

    // Both profiles show the rating that the game gave.
    for (const auto& [who, team] : {std::pair{&ann, ended.Teams[0]}, std::pair{&bob, ended.Teams[1]}}) {
        const FullProfileData profile = Client->Ask(Message::GetFullProfileAsync, Auth(), who->ID).Require();
        ASSERT_THAT(profile.LadderData, SizeIs(1));
        EXPECT_EQ(profile.LadderData[0].Team.CurrentRating, team.CurrentRating);
        EXPECT_EQ(profile.LadderData[0].Team.CurrentRank, team.CurrentRank);
        EXPECT_EQ(profile.NumberOfMPGames, 1);
    }

    // The community tab shows the same standings and the game won, with the teams' names.
    const CommunityTabData tab = Client->Ask(Message::GetCommunityTabAsync, Auth()).Require();
    const auto section = std::ranges::find(tab.Ladders, kOneVersusOne, &CommunityTabLadder::LadderID);
    ASSERT_NE(section, tab.Ladders.end());
    EXPECT_THAT(section->Teams, SizeIs(2));
    EXPECT_THAT(section->Games, SizeIs(1));
    EXPECT_EQ(tab.LadderTeamNames.at(section->Teams[1].ID), "Bob");

    // Both go on playing the ladder, so the game that ended makes room for the next.
    MakeLadderGames(Core());
    const LadderPage again = PageFor(ann, kOneVersusOne);
    EXPECT_THAT(again.Games, SizeIs(2));

    // Each is told where their games put them.
    const auto ladderNotices = [&](const Account& who) {
        std::vector<std::string> subjects = NoticeSubjects(who);
        std::erase_if(subjects, [](const std::string& subject) { return !subject.ends_with(" ladder"); });
        return subjects;
    };
    EXPECT_THAT(ladderNotices(ann), ElementsAre("You are now ranked 1st on the 1 v 1 ladder"));
    EXPECT_THAT(ladderNotices(bob), ElementsAre("You are now ranked 2nd on the 1 v 1 ladder"));
    const auto next =
        std::ranges::find_if(again.Games, [](const LadderGameInfo& info) { return !info.Game.FinishedOn; });
    ASSERT_NE(next, again.Games.end());
    GiveUp(ann, next->Game.GameID);
    EXPECT_EQ(ladderNotices(bob).front(), "You moved up to 1st on the 1 v 1 ladder");
    EXPECT_EQ(ladderNotices(ann).front(), "You moved down to 2nd on the 1 v 1 ladder");
}

TEST_F(LaddersTest, EachTeamPlaysAsManyGamesAtOnceAsItAskedForAndNeverTwoAgainstOneOpponent) {
    const auto& [ann, bob, cat] = std::tie(People[0], People[1], People[2]);
    PlayOnGrid(kOneVersusOne);
    Join(ann, kOneVersusOne, 2);
    Join(bob, kOneVersusOne, 2);
    Join(cat, kOneVersusOne, 1);
    MakeLadderGames(Core());
    // Ann and Bob play once, since a second game between them would wait on the first; Ann's room goes to Cat.
    EXPECT_THAT(Pairings(PageFor(ann, kOneVersusOne)),
                ElementsAre(ElementsAre("Ann", "Cat"), ElementsAre("Ann", "Bob")));

    // One who left is given no more games and drops out of the standings; the games under way go on.
    const GameIDType annAndBob = PageFor(ann, kOneVersusOne).Games[1].Game.GameID;
    GiveUp(bob, annAndBob);
    ASSERT_FALSE(Client->Ask(Message::LeaveLadderAsync, bob.Login(), kOneVersusOne).Error);
    MakeLadderGames(Core());
    const LadderPage page = PageFor(bob, kOneVersusOne);
    EXPECT_THAT(page.Games, SizeIs(2));
    EXPECT_FALSE(page.Joined());
    EXPECT_EQ(page.MyTeam->CurrentRank, Ladder::NotRanked);
    EXPECT_THAT(page.Teams, SizeIs(1));
}

TEST_F(LaddersTest, APlayerSeatedWithTheColourThatAnotherAlsoWantedHasDeniedItToThem) {
    const auto& [ann, bob, cat, dan] = std::tie(People[0], People[1], People[2], People[3]);
    Core().Db.Write([&](server::Transaction& db) {
        server::Accounts accounts(db);
        server::Account account = accounts.Get(dan.ID);
        account.Player.DefaultColor = GameColor{5};
        accounts.Save(account);
    });
    const auto denier = [&](const Account& who) {
        return Core().Db.Read([&](server::Transaction& db) {
            return server::Accounts(db).Get(who.ID).Player.Achievements.IsEnabled(AchievementEnum::ColorSuperiority);
        });
    };
    // Ann and Bob want one colour, which Ann gets; Cat and Dan want different ones, and both get theirs.
    Make(kOneVersusOne, {{ann.ID}, {bob.ID}});
    Make(kOneVersusOne, {{cat.ID}, {dan.ID}});
    EXPECT_TRUE(denier(ann));
    for (const Account* who : {&bob, &cat, &dan}) {
        EXPECT_FALSE(denier(*who)) << who->Email;
    }
}

TEST_F(LaddersTest, JoiningAndLeavingRefuseWhatCannotBe) {
    const Account& ann = People[0];
    const Account silent = MakeSilent();
    const LadderIDType realTime = Ladder::RealTimeLadder().ID();
    const struct {
        Account Who;
        LadderIDType Ladder;
        int GamesAtOnce;
        ErrorTypes Error;
    } cases[] = {
        {ann, realTime, 1, ErrorTypes::LadderKeyNotFound},  // quick-match makes its games
        {ann, LadderIDType(7), 1, ErrorTypes::LadderKeyNotFound},
        {ann, kOneVersusOne, 0, ErrorTypes::SimultaneousGamesOutOfRange},
        {ann, kOneVersusOne, LadderPage::kMostGamesAtOnce + 1, ErrorTypes::SimultaneousGamesOutOfRange},
        {silent, kOneVersusOne, 1, ErrorTypes::CannotJoinLadderIfNotSignedUp},
    };
    for (const auto& c : cases) {
        const auto reply = Client->Ask(Message::JoinLadderAsync, c.Who.Login(), c.Ladder, c.GamesAtOnce);
        ASSERT_TRUE(reply.Error) << c.Ladder.GetValue() << " " << c.GamesAtOnce;
        EXPECT_EQ(reply.Error->ErrorType, c.Error) << c.Ladder.GetValue() << " " << c.GamesAtOnce;
    }
    EXPECT_SERVER_ERROR(Client->Ask(Message::LeaveLadderAsync, ann.Login(), kOneVersusOne), CannotLeaveLadderNotIn);
    // Nobody goes on vacation while a ladder would go on making games for them.
    Join(People[2], kTwoVersusTwo);
    EXPECT_SERVER_ERROR(Client->Ask(Message::ChangeVacationStatusAsync, People[2].Login(), 10),
                        CannotGoOnVacationWhileStillInLadder);
    ASSERT_FALSE(Client->Ask(Message::LeaveLadderAsync, People[2].Login(), kTwoVersusTwo).Error);
    EXPECT_FALSE(Client->Ask(Message::ChangeVacationStatusAsync, People[2].Login(), 10).Error);
    // Without a template of its own the ladder takes players but makes no games.
    Join(ann, kOneVersusOne);
    Join(People[1], kOneVersusOne);
    EXPECT_THAT(PageFor(ann, kOneVersusOne).Games, SizeIs(0));
}

TEST_F(LaddersTest, ATeamLadderDealsFourPlayersIntoTwoSidesOfCloseStrength) {
    PlayOnGrid(kTwoVersusTwo);
    for (const Account& who : People) {
        Join(who, kTwoVersusTwo);
    }
    const LadderPage page = PageFor(People[0], kTwoVersusTwo);
    ASSERT_THAT(Pairings(page), ElementsAre(ElementsAre("Ann", "Dan", "Bob", "Cat")));
    const GameZk game = Details(People[0], page.Games[0].Game.GameID);
    const auto teamOf = [&](const Account& who) { return game.Players.at(who.ID).Team; };
    EXPECT_EQ(teamOf(People[0]), teamOf(People[3]));
    EXPECT_EQ(teamOf(People[1]), teamOf(People[2]));
    EXPECT_NE(teamOf(People[0]), teamOf(People[1]));

    GiveUp(People[1], page.Games[0].Game.GameID);
    GiveUp(People[2], page.Games[0].Game.GameID);
    const LadderPage ended = PageFor(People[3], kTwoVersusTwo);
    EXPECT_EQ(ended.MyTeam->CurrentRank, 1);
    EXPECT_THAT(ended.TeamNames.at(ended.Games[0].WinningTeam->ID), testing::AnyOf("Ann", "Dan"));
}

TEST_F(LaddersTest, TheSeasonalLadderBeginsAnewEachSeasonWithThePlayersWhoPlayedTheLast) {
    ManualClock clock(TimeZk::UtcNow());
    const auto& [ann, bob] = std::tie(People[0], People[1]);
    PlayOnGrid(kSeasonal);
    Join(ann, kSeasonal);
    Join(bob, kSeasonal);
    const LadderPage first = PageFor(ann, kSeasonal);
    EXPECT_EQ(first.SeasonNumber, 1);
    ASSERT_THAT(first.Games, SizeIs(1));
    GiveUp(bob, first.Games[0].Game.GameID);
    EXPECT_THAT(PageFor(ann, kSeasonal).Teams, SizeIs(2));

    clock.Advance(server::Ladders::kSeasonLength);
    MakeLadderGames(Core());
    const LadderPage second = PageFor(ann, kSeasonal);
    EXPECT_EQ(second.SeasonNumber, 2);
    EXPECT_TRUE(second.Joined());
    EXPECT_THAT(second.Teams, SizeIs(0));  // nobody has finished a game of the new season
    EXPECT_THAT(second.Games, SizeIs(1));  // but they play one
    // The season before stays on the players' records, and its first has won it.
    EXPECT_THAT(*Client->Ask(Message::GetLadderStatsAsync, ann.Login()).Value, SizeIs(2));
    for (const auto& [who, won] : {std::pair{&ann, true}, std::pair{&bob, false}}) {
        EXPECT_EQ(Core().Db.Read([&](server::Transaction& db) {
            return server::Accounts(db).Get(who->ID).Player.Achievements.IsEnabled(AchievementEnum::WonSeasonalLadder);
        }),
                  won);
    }
}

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

TEST_F(LaddersTest, FiveGamesOfOneLadderWonInARowEarnTheStreakWhichAnotherLaddersLossDoesNotEndAndFirstPlaceItsTrophy) {
    const auto& [ann, bob, cat, dan] = std::tie(People[0], People[1], People[2], People[3]);
    const auto streak = [&] {
        return Core().Db.Read([&](server::Transaction& db) {
            return server::Accounts(db).Get(ann.ID).Player.Achievements.IsEnabled(
                AchievementEnum::Win5LadderGamesInARow);
        });
    };
    for (int i = 0; i < 4; ++i) {
        GiveUp(bob, Make(kOneVersusOne, {{ann.ID}, {bob.ID}}));
    }
    // A loss on the team ladder is no part of the duels' streak.
    const GameIDType lost = Make(kTwoVersusTwo, {{ann.ID, bob.ID}, {cat.ID, dan.ID}});
    GiveUp(ann, lost);
    GiveUp(bob, lost);
    EXPECT_FALSE(streak());
    GiveUp(bob, Make(kOneVersusOne, {{ann.ID}, {bob.ID}}));
    EXPECT_TRUE(streak());

    // First place on a ladder is a trophy of its own.
    const auto trophies = [&](const Account& who) {
        return Core().Db.Read([&](server::Transaction& db) {
            const AchievementFlags& earned = server::Accounts(db).Get(who.ID).Player.Achievements;
            return std::pair{earned.IsEnabled(AchievementEnum::RankedFirstOn1v1Ladder),
                             earned.IsEnabled(AchievementEnum::RankedFirstOn2v2Ladder)};
        });
    };
    EXPECT_EQ(trophies(ann), std::pair(true, false));
    EXPECT_EQ(trophies(bob), std::pair(false, false));
    EXPECT_EQ(trophies(cat), std::pair(false, true));
    // A trophy gives no points, and its player is told of it all the same.
    EXPECT_THAT(AchievementsTold(cat), testing::Contains(std::pair(AchievementEnum::RankedFirstOn2v2Ladder, 0)));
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
