#include <gmock/gmock.h>

#include "server/accounts/accounts.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/server/server_fixture.hpp"

// Class 5 of issue 43: a login token lasts while it is used, and no longer than a year; the server ends it when the
// player signs out; and what would take the account from its owner takes the password, not a token.

namespace quorvel::test {
namespace {

class Sessions : public ServerTest {
protected:
    std::int64_t Tokens(const Account& account) {
        return Core().Db.Read([&](server::Transaction& db) {
            return *db.Integer("SELECT COUNT(*) FROM login_tokens WHERE account = ?",
                               {std::int64_t{account.ID.GetValue()}});
        });
    }
    void Wait(double days) { Clock.Advance(TimeSpan::FromDays(days)); }

    ManualClock Clock;
};

TEST_F(Sessions, ATokenThatHasNotSignedInForAMonthIsOver) {
    const Account ann = MakeAccount("ann@example.org");
    const Auth other = OtherDevice(ann);
    Wait(29);
    EXPECT_TRUE(SignIn(ann.Login())) << "used within the month";
    Wait(29);
    EXPECT_TRUE(SignIn(ann.Login())) << "the month counts from the last sign-in";
    EXPECT_FALSE(Works(other)) << "58 days without a sign-in";
    EXPECT_FALSE(SignIn(other));
    Wait(31);
    EXPECT_FALSE(Works(ann.Login()));
    EXPECT_FALSE(SignIn(ann.Login()));
    // The password signs in again, and clears away the tokens that are over.
    EXPECT_TRUE(SignIn(EncodedAuth(ann.Email, ann.Password)));
    EXPECT_EQ(Tokens(ann), 1);
}

TEST_F(Sessions, AnyTokenIsOverAYearAfterItWasGiven) {
    const Account ann = MakeAccount("ann@example.org");
    for (int day = 20; day < 365; day += 20) {
        Wait(20);
        ASSERT_TRUE(SignIn(ann.Login())) << day;
    }
    Wait(6);
    EXPECT_FALSE(SignIn(ann.Login()));
}

TEST_F(Sessions, SigningOutEndsTheTokenOnTheServerAndEverywhereEndsThemAll) {
    const Account ann = MakeAccount("ann@example.org");
    const Auth phone = OtherDevice(ann);
    const Auth tablet = OtherDevice(ann);
    EXPECT_FALSE(Client->Ask(Message::SignOutAsync, phone, false).Error);
    EXPECT_FALSE(Works(phone));
    EXPECT_FALSE(SignIn(phone));
    EXPECT_TRUE(Works(tablet));
    EXPECT_TRUE(Works(ann.Login()));
    EXPECT_TRUE(Client->Ask(Message::SignOutAsync, phone, false).Is(ErrorTypes::AuthFailed));

    EXPECT_FALSE(Client->Ask(Message::SignOutAsync, tablet, true).Error);
    EXPECT_FALSE(Works(tablet));
    EXPECT_FALSE(Works(ann.Login()));
    EXPECT_EQ(Tokens(ann), 0);
    EXPECT_TRUE(SignIn(EncodedAuth(ann.Email, ann.Password)));
}

TEST_F(Sessions, AnAccountIsSignedInOnTwentyDevicesAtMostAndTheLeastUsedGoes) {
    const Account ann = MakeAccount("ann@example.org");
    std::vector<Auth> devices;
    for (int i = 0; i < 24; ++i) {
        Clock.Advance(TimeSpan::FromHours(2));
        devices.push_back(OtherDevice(ann));
        // The first device goes on signing in, and so is kept.
        SignIn(ann.Login());
    }
    EXPECT_EQ(Tokens(ann), 20);
    EXPECT_TRUE(Works(ann.Login()));
    EXPECT_FALSE(Works(devices.front()));
    EXPECT_TRUE(Works(devices.back()));
}

TEST_F(Sessions, ANewAddressTakesThePasswordAndSignsOutEveryDevice) {
    const Account ann = MakeAccount("ann@example.org");
    const Auth other = OtherDevice(ann);
    const std::string next = "ann@new.example.org";
    // Whoever holds a device, or a copy of its token, cannot take the account with it.
    EXPECT_TRUE(Client->Ask(Message::ChangeEmailAsync, ann.Login(), next).Is(ErrorTypes::MustUseAuthWithPassword));
    EXPECT_TRUE(Client->Ask(Message::ChangeEmailAsync, Auth(EncodedAuth(ann.Email, "not it")), next)
                    .Is(ErrorTypes::AuthFailed));
    EXPECT_TRUE(Client->Ask(Message::ChangeEmailAsync, MakeSilent().Login(), next).Is(ErrorTypes::FullAccountOnly));
    EXPECT_TRUE(Works(ann.Login()));

    EXPECT_FALSE(Client->Ask(Message::ChangeEmailAsync, Auth(EncodedAuth(ann.Email, ann.Password)), next).Error);
    EXPECT_FALSE(Works(ann.Login()));
    EXPECT_FALSE(Works(EncodedAuth(next, ann.Token)));
    EXPECT_FALSE(Works(other));
    EXPECT_FALSE(SignIn(EncodedAuth(ann.Email, ann.Password)));
    EXPECT_TRUE(SignIn(EncodedAuth(next, ann.Password)));
}

}  // namespace
}  // namespace quorvel::test
