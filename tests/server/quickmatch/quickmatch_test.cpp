#include <gmock/gmock.h>

#include "server/accounts/accounts.hpp"
#include "server/accounts/coins.hpp"
#include "server/accounts/toasts.hpp"
#include "server/games/store/game_store.hpp"
#include "server/games/timers/game_timers.hpp"
#include "server/net/server_core.hpp"
#include "server/quickmatch/quickmatch_service.hpp"
#include "server/templates/template_store.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "shared/protocol/requests/quickmatch_requests.hpp"
#include "tests/server/games/game_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::Key;
using testing::Pair;
using testing::SizeIs;

using Choices = Dictionary<TemplateIDType, QuickmatchPlayerTemplateSetting>;
constexpr auto kOn = QuickmatchPlayerTemplateSetting::On;

/// A pool of two templates on the grid map: a 1v1 that every player starts with, and a second one for two wins.
class QuickmatchTest : public GamesTest {
protected:
    QuickmatchTest() {
        First = SaveTemplate("Grid 1v1", Ann.ID, false);
        Second = SaveTemplate("Grid duel", Ann.ID, false);
        Core().Db.Write([&](server::Transaction& db) {
            server::QuickmatchService::DefineFixed(db, First, 2, 1, 1);
            server::QuickmatchService::DefineFixed(db, Second, 2, 1, 2);
        });
    }

    TemplateIDType SaveTemplate(const std::string& name, PlayerIDType owner, bool realTime) {
        return Core().Db.Write([&](server::Transaction& db) {
            GameTemplate played = TemplateRules();
            played.RealTimeGame = realTime;
            if (!realTime) {
                // A bank of days, which a game of minutes cannot hold.
                played.InitialBank = TimeSpan::FromDays(2);
                played.BankingBootTimes = 60;
            }
            played.InvitedPlayers = {Open(), Open()};
            played.FixSlots();
            played.ID = GameTemplate::NonAssignedTemplateID;
            played.TemplateName = name;
            played.TemplateOwner = owner;
            return server::Templates(db).Create(played);
        });
    }

    QuickmatchPlayerSettings SettingsOf(const Account& who) {
        return *Client->Ask(Message::GetQuickmatchSettingsAsync, who.Login()).Require().Settings;
    }

    void GiveVotes(const Account& who, int votes) {
        QuickmatchPlayerSettings settings = SettingsOf(who);
        settings.VotesUnlocked = votes;
        Core().Db.Write([&](server::Transaction& db) {
            db.Execute("UPDATE quickmatch_players SET record = ? WHERE account = ?",
                       {SerializeBinaryHelper(settings), std::int64_t{who.ID.GetValue()}});
        });
    }

    QuickmatchRTRequestReturn Queue(const Account& who) {
        return Client->Ask(Message::QuickmatchRTRequestAsync, who.Login()).Require();
    }

    const Account Ann = MakeAccount("ann@example.org", "Ann");
    const Account Bob = MakeAccount("bob@example.org", "Bob");
    const Account Cat = MakeAccount("cat@example.org", "Cat");
    TemplateIDType First, Second;
};

TEST_F(QuickmatchTest, ARecordIsMadeOnceWithTheFirstRankAndSavedOnlyWithinItsRanges) {
    const GetQuickmatchSettingsReturn first = Client->Ask(Message::GetQuickmatchSettingsAsync, Ann.Login()).Require();
    EXPECT_TRUE(first.JustCreated);
    EXPECT_EQ(first.Settings->TemplateRankUnlocked, 1);
    EXPECT_THAT(first.Settings->TemplatesDict(), ElementsAre(Pair(First, kOn)));
    ASSERT_THAT(first.TemplatesInfo, SizeIs(1));
    EXPECT_EQ(first.TemplatesInfo[0].Name, "Grid 1v1");
    EXPECT_FALSE(Client->Ask(Message::GetQuickmatchSettingsAsync, Ann.Login()).Require().JustCreated);

    struct Case {
        int MultiDay, Min, Max;
        Choices Templates;
        ErrorTypes Refused;
    };
    const Case refused[] = {
        {11, 0, 0, {{First, kOn}}, ErrorTypes::ArgumentError},
        {-1, 0, 0, {{First, kOn}}, ErrorTypes::ArgumentError},
        {1, -5, 0, {{First, kOn}}, ErrorTypes::ArgumentError},
        {1, 10, 5, {{First, kOn}}, ErrorTypes::ArgumentError},
        {1, 0, 50, {{First, kOn}}, ErrorTypes::InsufficientCoins},
        {1, 0, 0, {{First, QuickmatchPlayerTemplateSetting::RealTimeOnly}}, ErrorTypes::MustSpecifyAtLeastOneTemplate},
        {1, 0, 0, {}, ErrorTypes::MustSpecifyAtLeastOneTemplate},
        {1, 0, 0, {{First, kOn}, {Second, kOn}}, ErrorTypes::QuickmatchTemplateLockedOrInvalid},
        {1,
         0,
         0,
         {{First, static_cast<QuickmatchPlayerTemplateSetting>(9)}},
         ErrorTypes::QuickmatchTemplateLockedOrInvalid},
    };
    for (const Case& row : refused) {
        const auto reply = Client->Ask(Message::SetQuickmatchSettingsAsync, Ann.Login(), row.MultiDay, row.Min, row.Max,
                                       row.Templates);
        ASSERT_TRUE(reply.Error) << row.MultiDay << " " << row.Min << " " << row.Max;
        EXPECT_EQ(reply.Error->ErrorType, row.Refused) << row.MultiDay << " " << row.Min << " " << row.Max;
    }
    Core().Db.Write(
        [&](server::Transaction& db) { server::Coins(db).Grant(Ann.ID, 40, server::CoinMovement::FreeGift); });
    ASSERT_FALSE(Client->Ask(Message::SetQuickmatchSettingsAsync, Ann.Login(), 4, 10, 40, Choices{{First, kOn}}).Error);
    const QuickmatchPlayerSettings saved = SettingsOf(Ann);
    EXPECT_EQ(saved.MDMaxGamesAtOnce, 4);
    EXPECT_EQ(saved.MinCoins, 10);
    EXPECT_EQ(saved.MaxCoins, 40);
}

TEST_F(QuickmatchTest, TwoPlayersQueuedArePutIntoOneStartedGameAndAThirdWaits) {
    const QuickmatchRTRequestReturn ann = Queue(Ann);
    ASSERT_TRUE(ann.RequestID);
    EXPECT_FALSE(ann.GameID);
    EXPECT_EQ(Client->Ask(Message::QuickmatchRTStillWaitingAsync, Ann.Login(), *ann.RequestID).Value, std::nullopt);
    // Asking again while waiting keeps the one request.
    EXPECT_EQ(Queue(Ann).RequestID, ann.RequestID);
    // Bob may not ask after Ann's request.
    EXPECT_SERVER_ERROR(Client->Ask(Message::QuickmatchRTStillWaitingAsync, Bob.Login(), *ann.RequestID),
                        InvalidRequestID);
    EXPECT_SERVER_ERROR(Client->Ask(Message::QuickmatchRTCancelAsync, Bob.Login(), *ann.RequestID), InvalidRequestID);

    const QuickmatchRTRequestReturn bob = Queue(Bob);
    ASSERT_TRUE(bob.GameID);
    ASSERT_TRUE(bob.RequestID);
    EXPECT_EQ(Client->Ask(Message::QuickmatchRTStillWaitingAsync, Ann.Login(), *ann.RequestID).Value, bob.GameID);
    // Too late to cancel: the game comes instead.
    EXPECT_EQ(Client->Ask(Message::QuickmatchRTCancelAsync, Ann.Login(), *ann.RequestID).Value, bob.GameID);
    EXPECT_EQ(StateOf(Ann, *bob.GameID), GameState::Playing);
    const GameZk game = Details(Ann, *bob.GameID);
    EXPECT_TRUE(game.LinkedSettings().IsQuickmatchGame);
    EXPECT_TRUE(game.LinkedSettings().RealTimeGame);
    // The template's pace, and with it its bank, gave way to the queue's.
    EXPECT_EQ(game.LinkedSettings().InitialBank, TimeSpan());
    EXPECT_FALSE(game.LinkedSettings().BankingBootTimes);
    EXPECT_THAT(game.Players, testing::UnorderedElementsAre(Key(Ann.ID), Key(Bob.ID)));

    // While the game waits for her turn, Ann is sent back to it rather than queued again.
    const QuickmatchRTRequestReturn again = Queue(Ann);
    EXPECT_EQ(again.GameID, bob.GameID);
    EXPECT_FALSE(again.RequestID);

    const QuickmatchRTRequestReturn cat = Queue(Cat);
    EXPECT_FALSE(cat.GameID);
    // A cancelled request is gone: Dan would now wait alone, and asking after it is refused.
    EXPECT_EQ(Client->Ask(Message::QuickmatchRTCancelAsync, Cat.Login(), *cat.RequestID).Value, std::nullopt);
    EXPECT_SERVER_ERROR(Client->Ask(Message::QuickmatchRTStillWaitingAsync, Cat.Login(), *cat.RequestID),
                        InvalidRequestID);
    const Account dan = MakeAccount("dan@example.org", "Dan");
    EXPECT_FALSE(Queue(dan).GameID);

    // The Idle mode's arena waits on one template of the pool, in the same queue, and not beside another wait.
    EXPECT_SERVER_ERROR(Client->Ask(Message::KelvArenaRequestAsync, Cat.Login(), TemplateIDType(424242)),
                        KelvArenaTemplateIDInvalid);
    EXPECT_SERVER_ERROR(Client->Ask(Message::KelvArenaRequestAsync, dan.Login(), First),
                        CannotStartArenaWhileWaitingForOtherGame);
    const QuickmatchRTRequestReturn arena = Client->Ask(Message::KelvArenaRequestAsync, Cat.Login(), First).Require();
    EXPECT_TRUE(arena.GameID) << "Dan waits on the same template";
}

TEST_F(QuickmatchTest, PlayersWhoWagerAreMatchedOnTheCoinsTheyAllAcceptAndTheWinnerTakesThem) {
    Core().Db.Write([&](server::Transaction& db) {
        server::Coins(db).Grant(Ann.ID, 40, server::CoinMovement::FreeGift);
        server::Coins(db).Grant(Cat.ID, 35, server::CoinMovement::FreeGift);
    });
    ASSERT_FALSE(Client->Ask(Message::SetQuickmatchSettingsAsync, Ann.Login(), 0, 10, 40, Choices{{First, kOn}}).Error);
    ASSERT_FALSE(Client->Ask(Message::SetQuickmatchSettingsAsync, Cat.Login(), 0, 20, 30, Choices{{First, kOn}}).Error);
    EXPECT_FALSE(Queue(Ann).GameID);
    EXPECT_FALSE(Queue(Bob).GameID) << "Bob wagers nothing";
    const std::optional<GameIDType> game = Queue(Cat).GameID;
    ASSERT_TRUE(game);
    const auto balance = [&](const Account& who) {
        return Core().Db.Read([&](server::Transaction& db) { return server::Coins(db).Balance(who.ID); });
    };
    EXPECT_EQ(balance(Ann), 10);
    EXPECT_EQ(balance(Cat), 5);
    ASSERT_FALSE(Client->Ask(Message::SurrenderAsync, Cat.Login(), *game, true, false).Error);
    EXPECT_EQ(balance(Ann), 70);
    EXPECT_EQ(Client->Ask(Message::GetEndGameWindowDataAsync, Ann.Login(), *game).Require().CoinsEarned, 60);
}

TEST_F(QuickmatchTest, PlayersWhoWantMultiDayGamesGetAsManyAsTheyAskedFor) {
    const auto multiDay = [&](const Account& who, int games) {
        return Client->Ask(Message::SetQuickmatchSettingsAsync, who.Login(), games, 0, 0, Choices{{First, kOn}});
    };
    const auto gamesOf = [&](const Account& who) {
        return Core().Db.Read([&](server::Transaction& db) {
            return db
                .Integer(
                    "SELECT COUNT(*) FROM quickmatch_games q JOIN game_members m ON m.game = q.game WHERE "
                    "q.real_time = 0 AND m.account = ?",
                    {std::int64_t{who.ID.GetValue()}})
                .value_or(0);
        });
    };
    ASSERT_FALSE(multiDay(Ann, 1).Error);
    EXPECT_EQ(gamesOf(Ann), 0) << "Nobody else wants one yet";
    ASSERT_FALSE(multiDay(Bob, 1).Error);
    EXPECT_EQ(gamesOf(Ann), 1);
    EXPECT_EQ(gamesOf(Bob), 1);
    ASSERT_FALSE(multiDay(Cat, 1).Error);
    EXPECT_EQ(gamesOf(Cat), 0) << "Ann and Bob have all the games they asked for";
    ASSERT_FALSE(multiDay(Ann, 2).Error);
    EXPECT_EQ(gamesOf(Ann), 2);
    EXPECT_EQ(gamesOf(Cat), 1);
    const GameIDType game(static_cast<int>(*Core().Db.Read([&](server::Transaction& db) {
        return db.Integer("SELECT game FROM quickmatch_games WHERE real_time = 0 ORDER BY game LIMIT 1");
    })));
    EXPECT_EQ(StateOf(Ann, game), GameState::Playing);
    EXPECT_FALSE(Details(Ann, game).LinkedSettings().RealTimeGame);
    // A player who asks for no multi-day games gets none.
    EXPECT_FALSE(multiDay(Bob, 0).Error);
    const Account dan = MakeAccount("dan@example.org", "Dan");
    ASSERT_FALSE(multiDay(dan, 1).Error);
    EXPECT_EQ(gamesOf(Bob), 1);
    EXPECT_EQ(gamesOf(dan), 0);
}

TEST_F(QuickmatchTest, AFinishedGameRatesItsPlayersCountsTheWinAndFillsTheLeaderboards) {
    Queue(Ann);
    const GameIDType game = *Queue(Bob).GameID;
    ASSERT_FALSE(Client->Ask(Message::SurrenderAsync, Bob.Login(), game, true, false).Error);
    ASSERT_EQ(StateOf(Ann, game), GameState::Finished);

    const QuickmatchPlayerSettings ann = SettingsOf(Ann);
    EXPECT_EQ(ann.CachedNumWins, 1);
    EXPECT_EQ(SettingsOf(Bob).CachedNumWins, 0);
    EXPECT_THAT(ann.RatingsDict(),
                ElementsAre(Key("Global"), Key("RT"), Key("1v1"), Key(QuickmatchRatingCategory::Template(First))));
    EXPECT_GT(ann.RatingsDict().at("Global").Rating, SettingsOf(Bob).RatingsDict().at("Global").Rating);
    // The win and the global rating reached earn their achievements.
    const Player annsRecord =
        Core().Db.Read([&](server::Transaction& db) { return server::Accounts(db).Get(Ann.ID).Player; });
    EXPECT_TRUE(annsRecord.Achievements.IsEnabled(AchievementEnum::QuickmatchWinRT) ||
                annsRecord.Achievements.IsEnabled(AchievementEnum::QuickmatchWinMD));
    // Everyone starts above a thousand, so the rating achievements go by how far play has taken the rating: one
    // game won reaches the first only, and one lost reaches none.
    const Player bobsRecord =
        Core().Db.Read([&](server::Transaction& db) { return server::Accounts(db).Get(Bob.ID).Player; });
    EXPECT_DOUBLE_EQ(server::PlayedRating(server::StartingRating()), 0);
    for (int hundreds = 1; hundreds <= 10; ++hundreds) {
        SCOPED_TRACE(hundreds);
        const auto rate =
            static_cast<AchievementEnum>(static_cast<int>(AchievementEnum::QuickmatchGlobalRate100) + hundreds - 1);
        EXPECT_EQ(annsRecord.Achievements.IsEnabled(rate), hundreds == 1);
        EXPECT_FALSE(bobsRecord.Achievements.IsEnabled(rate));
    }

    const QuickmatchLeaderboard board =
        Client->Ask(Message::GetQuickmatchLeaderboardsAsync, std::string("Global"), 0, 50).Require();
    EXPECT_EQ(board.TotalRecords, 2);
    ASSERT_THAT(board.Players, SizeIs(2));
    EXPECT_EQ(board.Players[0].PlayerID, Ann.ID);
    EXPECT_EQ(board.Players[0].Info.Name, "Ann");
    EXPECT_EQ(board.Players[1].PlayerID, Bob.ID);
    // Both profiles show the ratings, as the leaderboard has them.
    for (const Account* who : {&Ann, &Bob}) {
        const auto profile = Client->Ask(Message::GetFullProfileAsync, Auth(), who->ID).Require().QuickmatchRatingsOpt;
        ASSERT_TRUE(profile);
        EXPECT_DOUBLE_EQ(profile->at("Global"), SettingsOf(*who).RatingsDict().at("Global").Rating);
    }
    const QuickmatchLeaderboard second =
        Client->Ask(Message::GetQuickmatchLeaderboardsAsync, std::string("Global"), 1, 50).Require();
    EXPECT_EQ(second.Offset, 1);
    EXPECT_THAT(second.Players, SizeIs(1));

    EXPECT_SERVER_ERROR(Client->Ask(Message::GetQuickmatchLeaderboardsAsync, std::string("Global"), -1, 50),
                        OffsetCannotBeNegative);
    EXPECT_SERVER_ERROR(Client->Ask(Message::GetQuickmatchLeaderboardsAsync, std::string("Global"), 0, 0),
                        ArgumentError);
    EXPECT_SERVER_ERROR(Client->Ask(Message::GetQuickmatchLeaderboardsAsync, std::string("Global"), 0, 101),
                        ArgumentError);
    EXPECT_SERVER_ERROR(Client->Ask(Message::GetQuickmatchLeaderboardsAsync, std::string("Nowhere"), 0, 50),
                        ArgumentError);

    const EndGameWindowData window = Client->Ask(Message::GetEndGameWindowDataAsync, Ann.Login(), game).Require();
    ASSERT_TRUE(window.QuickmatchRatingChangesOpt);
    EXPECT_GT(window.QuickmatchRatingChangesOpt->at("Global"), 0);
    EXPECT_EQ(window.QuickmatchWins, 1);
    // Rank 2 needs two wins in all; the second unlocks it, and the player is told.
    EXPECT_EQ(window.QuickmatchWinsToNextTemplate, 1);
    Queue(Ann);
    const GameIDType rematch = *Queue(Bob).GameID;
    ASSERT_FALSE(Client->Ask(Message::SurrenderAsync, Bob.Login(), rematch, true, false).Error);
    const QuickmatchPlayerSettings unlocked = SettingsOf(Ann);
    EXPECT_EQ(unlocked.TemplateRankUnlocked, 2);
    EXPECT_THAT(unlocked.TemplatesDict(), ElementsAre(Pair(First, kOn), Pair(Second, kOn)));
    const Toasts told =
        Core().Db.Read([&](server::Transaction& db) { return server::UnseenToasts(Core().Options, db, Ann.ID); });
    const auto templateToast = std::ranges::find_if(told.UnseenToasts, [](const Toast& toast) {
        return toast.Data && std::holds_alternative<ToastDataTemplateUnlocked>(*toast.Data);
    });
    ASSERT_NE(templateToast, told.UnseenToasts.end());
    EXPECT_THAT(std::get<ToastDataTemplateUnlocked>(*templateToast->Data).TemplateIDs, ElementsAre(Second));

    // The duel was a ranked game of the real-time ladder, which its settings name for the end of the game.
    EXPECT_EQ(Core().Db.Read([&](server::Transaction& db) {
        return server::GameStore(Core(), db).Load(game).Settings().LadderID;
    }),
              Ladder::RealTimeLadder().ID());
    const std::vector<LadderStat> anns = *Client->Ask(Message::GetLadderStatsAsync, Ann.Login()).Value;
    const std::vector<LadderStat> bobs = *Client->Ask(Message::GetLadderStatsAsync, Bob.Login()).Value;
    ASSERT_THAT(anns, SizeIs(1));
    ASSERT_THAT(bobs, SizeIs(1));
    EXPECT_EQ(anns[0].LadderID, Ladder::RealTimeLadder().ID());
    EXPECT_EQ(anns[0].Team.CurrentRank, 1);
    EXPECT_EQ(bobs[0].Team.CurrentRank, 2);
    EXPECT_GT(anns[0].Team.CurrentRating, bobs[0].Team.CurrentRating);
    EXPECT_EQ(anns[0].Team.BestRating, anns[0].Team.CurrentRating);
    EXPECT_SERVER_ERROR(Client->Ask(Message::SetLadderShowOnProfileAsync, Ann.Login(), bobs[0].Team.ID, true),
                        LadderTeamKeyNotFound);
    ASSERT_FALSE(Client->Ask(Message::SetLadderShowOnProfileAsync, Ann.Login(), anns[0].Team.ID, true).Error);
    EXPECT_TRUE(Client->Ask(Message::GetLadderStatsAsync, Ann.Login()).Value->front().ShowOnProfile);
}

TEST_F(QuickmatchTest, TwoPlayersWhoBothLetTheirTimeRunOutAreBothBootedAndNeitherWins) {
    Settings.GameTimerInterval = std::chrono::milliseconds(0);
    Restart();
    ManualClock clock(TimeZk::UtcNow());
    Queue(Ann);
    const GameIDType game = *Queue(Bob).GameID;
    const TimeSpan autoBoot = Details(Ann, game).LinkedSettings().AutoBootTime;
    clock.Advance(autoBoot + TimeSpan::FromMinutes(1));
    server::CheckGameTimers(Core());

    ASSERT_EQ(StateOf(Ann, game), GameState::Finished);
    const GameZk finished = Details(Ann, game);
    EXPECT_EQ(finished.Players.at(Ann.ID).State, GamePlayerState::Booted);
    EXPECT_EQ(finished.Players.at(Bob.ID).State, GamePlayerState::Booted);
    // Both lost alike: no win is counted, and their ratings stay level with each other.
    const QuickmatchPlayerSettings ann = SettingsOf(Ann);
    const QuickmatchPlayerSettings bob = SettingsOf(Bob);
    EXPECT_EQ(ann.CachedNumWins, 0);
    EXPECT_EQ(bob.CachedNumWins, 0);
    EXPECT_DOUBLE_EQ(ann.RatingsDict().at("Global").Rating, bob.RatingsDict().at("Global").Rating);
    for (const Account* who : {&Ann, &Bob}) {
        EXPECT_EQ(Client->Ask(Message::GetFullProfileAsync, Auth(), who->ID).Require().TimesBooted, 1);
    }
}

TEST_F(QuickmatchTest, VotesAreBoundedAndRankAProposedTemplateAfterTheFixedOnes) {
    GiveVotes(Ann, 4);
    const TemplateIDType mine = SaveTemplate("Ann's rapid", Ann.ID, true);
    const TemplateIDType slow = SaveTemplate("Ann's slow", Ann.ID, false);
    EXPECT_SERVER_ERROR(Client->Ask(Message::ProposeQuickmatchTemplateAsync, Ann.Login(), slow),
                        QuickmatchTemplateMustBeRealTime);
    EXPECT_SERVER_ERROR(Client->Ask(Message::ProposeQuickmatchTemplateAsync, Bob.Login(), mine),
                        GameTemplateKeyNotFound);
    EXPECT_SERVER_ERROR(Client->Ask(Message::ProposeQuickmatchTemplateAsync, Bob.Login(), First),
                        GameTemplateKeyNotFound);
    EXPECT_EQ(Client->Ask(Message::ProposeQuickmatchTemplateAsync, Ann.Login(), mine).Require(), mine);

    const auto votes = [&](const Account& who, TemplateIDType id, int n) {
        return Client->Ask(Message::SetQuickmatchTemplateVotesAsync, who.Login(), id, n);
    };
    EXPECT_SERVER_ERROR(votes(Ann, mine, 4), CannotCastMoreThan3QuickmatchVotes);
    EXPECT_SERVER_ERROR(votes(Ann, mine, -1), CannotCastNegativeVotes);
    EXPECT_SERVER_ERROR(votes(Ann, First, 1), CannotVoteOnFixedTemplate);
    EXPECT_SERVER_ERROR(votes(Bob, mine, 1), NotEnoughQuickmatchVotes);
    ASSERT_FALSE(votes(Ann, mine, 3).Error);

    const GetQuickmatchTemplatesReturn all =
        Client->Ask(Message::GetQuickmatchTemplatesAsync, Ann.Login(), false).Require();
    ASSERT_THAT(all.Templates, SizeIs(3));
    EXPECT_EQ(all.Templates[2].TemplateID, mine);
    EXPECT_EQ(all.Templates[2].Rank, 3);
    EXPECT_EQ(all.Templates[2].CachedNumVotes, 3);
    EXPECT_THAT(all.TemplateInfos, SizeIs(3));
    ASSERT_THAT(all.YourVotes, SizeIs(1));
    EXPECT_EQ(all.YourVotes[0].NumVotes, 3);
    EXPECT_EQ(all.YourSettings->VotesUnlocked, 4);

    const GetQuickmatchTemplateVotesReturn voters =
        Client->Ask(Message::GetQuickmatchTemplateVotesAsync, Bob.Login(), mine).Require();
    ASSERT_THAT(voters.Votes, SizeIs(1));
    EXPECT_EQ(voters.PlayerInfo.at(Ann.ID).Name, "Ann");
    // Taking the votes away leaves it unranked; a guest's list of ranked templates then lacks it.
    ASSERT_FALSE(votes(Ann, mine, 0).Error);
    EXPECT_THAT(Client->Ask(Message::GetQuickmatchTemplatesAsync, Auth(), true).Require().Templates, SizeIs(2));
}

}  // namespace
}  // namespace quorvel::test
