/*
 * Checks small facts that the server keeps about a player: a device flag, the rules accepted,
 * advert reports and the answers to the request for a rating. Requests go in through the client,
 * and the outcome is read from a new sign-in, from a table or from the rating rule itself. Several
 * requests succeed without changing anything, so a reply without an error is followed by a look at
 * the stored value.
 */
#include <gmock/gmock.h>

#include "server/accounts/accounts.hpp"
#include "server/accounts/rating_asks.hpp"
#include "shared/foundation/codecs/zk_encoding.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/requests/report_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/server/server_fixture.hpp"

namespace quorvel::test {
namespace {

class DeviceAndRules : public ServerTest {
protected:
    const Account Ann = MakeAccount("ann@example.org", "Ann");

    // Signs in anew at each call, so the result is the player as the server holds it now. The
    // reply is used unchecked, so Ann's token must still be good.
    Player Record() {
        return *Client
                    ->Ask(Message::SignInAsync, Ann.Login(), false, false, false, Platform::VantorStandalone,
                          std::optional<PlayerIDType>())
                    .Value->PlayerInstance;
    }
    // Counts the rows of all accounts, so a report kept without a player would show as well.
    std::int64_t AdvertEvents() {
        return Core().Db.Read([](server::Transaction& db) {
            return *db.Integer("SELECT COUNT(*) FROM advert_events WHERE kind = 'AdsenseRewarded'");
        });
    }
};

TEST_F(DeviceAndRules, ADeviceFlagOnlyRisesAndNeverRevivesAClearedOne) {
    EXPECT_FALSE(Client->Ask(Message::SetDEAsync, Ann.Login(), 5, PlayerIDType(77), 2).Error);
    EXPECT_EQ(Record().DeFlag, 5);
    EXPECT_FALSE(Client->Ask(Message::SetDEAsync, Ann.Login(), 3, PlayerIDType(77), 2).Error);
    EXPECT_EQ(Record().DeFlag, 5);
    // Each pair has one bad part: -1 comes with the version accepted above, and 9, which would
    // raise the flag, comes with version 1.
    for (const auto& [flag, version] : {std::pair{-1, 2}, {9, 1}}) {
        EXPECT_TRUE(Client->Ask(Message::SetDEAsync, Ann.Login(), flag, PlayerIDType(77), version)
                        .Is(ErrorTypes::ArgumentError));
    }
    EXPECT_EQ(Record().DeFlag, 5);

    // The request refuses -1, so the cleared flag is written through the database. 8 is greater
    // than -1, so simply keeping the larger value would wrongly revive it.
    Core().Db.Write([&](server::Transaction& db) {
        server::Accounts accounts(db);
        server::Account account = accounts.Get(Ann.ID);
        account.Player.DeFlag = -1;
        accounts.Save(account);
    });
    EXPECT_FALSE(Client->Ask(Message::SetDEAsync, Ann.Login(), 8, PlayerIDType(77), 2).Error);
    EXPECT_EQ(Record().DeFlag, -1);
}

TEST_F(DeviceAndRules, AcceptedRulesAreKeptAndNeverGoBack) {
    EXPECT_FALSE(Client->Ask(Message::AcceptRulesAsync, Ann.Login(), 4).Error);
    EXPECT_EQ(Record().AgreedToRules, 4);
    // An older number is no error, but it leaves the 4 in place.
    EXPECT_FALSE(Client->Ask(Message::AcceptRulesAsync, Ann.Login(), 2).Error);
    EXPECT_EQ(Record().AgreedToRules, 4);
}

TEST_F(DeviceAndRules, OnlyGenuineAdvertReportsAreKept) {
    Client->Tell(Message::PalaAsync, Ann.Login(), ZkEncoding::Obfuscate("AdsenseRewarded"), -1);
    Client->Tell(Message::PalaAsync, Ann.Login(), std::string("AdsenseRewarded"), 1);
    Client->Tell(Message::PalaAsync, Ann.Login(), ZkEncoding::Obfuscate("AdsenseRewarded"), 7);
    Client->Tell(Message::PalaAsync, Auth(), ZkEncoding::Obfuscate("AdsenseRewarded"), 1);
    EXPECT_EQ(AdvertEvents(), 1);
}

TEST_F(DeviceAndRules, APlayerIsAskedToRateTheGameAfterAFewGamesAndAgainOnlyAsTheirAnswerAllows) {
    const auto asked = [&](bool getToast) {
        return Client
            ->Ask(Message::SignInAsync, Ann.Login(), false, false, getToast, Platform::VantorStandalone,
                  std::optional<PlayerIDType>())
            .Require()
            .RatingAsk;
    };
    int played = 0;
    const auto finished = [&](int games) {
        Core().Db.Write([&](server::Transaction& db) {
            // The end is fixed before the loop because played grows inside it. Game numbers run on
            // between calls: finished(4) writes 1 to 4, then finished(1) writes 5, the game that
            // makes the request due.
            for (const int last = played + games; played < last;) {
                const int game = ++played;
                db.Execute(
                    "INSERT INTO games_played (account, game, real_time, booted, finished) VALUES (?, ?, 0, 0, ?)",
                    {std::int64_t{Ann.ID.GetValue()}, std::int64_t{game}, std::int64_t{game}});
            }
        });
    };
    finished(4);
    EXPECT_FALSE(asked(true)) << "too new to the game";
    finished(1);
    EXPECT_TRUE(asked(true));
    EXPECT_FALSE(asked(false)) << "a refresh of the player opens no dialog";

    const auto answer = [&](RatingAskResult result, std::optional<int> stars) {
        Client->Tell(Message::RatingAskAsync, Ann.Login(), Platform::VantorAndroid, result, stars);
    };
    answer(RatingAskResult::Submitted5StarsClickedRemindLater, 5);
    EXPECT_FALSE(asked(true));
    // Puts the rule to a later time directly, so days can pass without the clock being moved.
    const auto askedOn = [&](TimeSpan later) {
        return Core().Db.Read(
            [&](server::Transaction& db) { return server::ShouldAskForRating(db, Ann.ID, TimeZk::UtcNow() + later); });
    };
    EXPECT_FALSE(askedOn(TimeSpan::FromDays(6)));
    EXPECT_TRUE(askedOn(TimeSpan::FromDays(8))) << "reminded a week later";
    // The newest answer decides: after 30 days the week's reminder would have been due, but
    // closing the dialog has put it off for longer.
    answer(RatingAskResult::ClosedOnFirstPage, std::nullopt);
    EXPECT_FALSE(askedOn(TimeSpan::FromDays(30)));
    EXPECT_TRUE(askedOn(TimeSpan::FromDays(91)));
    // Stars out of range are no answer.
    answer(RatingAskResult::SubmittedStarsAndContact, 9);
    // Had the 9 stars been taken as an answer, this would be false, as it is after the valid 2
    // stars below.
    EXPECT_TRUE(askedOn(TimeSpan::FromDays(91)));
    answer(RatingAskResult::SubmittedStarsAndContact, 2);
    EXPECT_FALSE(askedOn(TimeSpan::FromDays(3650))) << "who told us what is wrong is asked no more";
}

}  // namespace
}  // namespace quorvel::test
