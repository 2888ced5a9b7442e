#include <atomic>
#include <mutex>
#include <thread>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "server/accounts/accounts.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/game_server/test_database.hpp"
#include "tests/support/game_server/wire_client.hpp"

// A login token lasts while it is used, and no longer than a year; the server ends it when the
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

TEST_F(Sessions, ASignInWhosePasswordChangedWhileItWasHashedGetsNoToken) {
    const Account ann = MakeAccount("ann@example.org");
    // What a sign-in read before it hashed the password that it was given, and the token it asks for after.
    const auto read = [&] {
        return Core().Db.Read([&](server::Transaction& db) { return server::Accounts(db).Get(ann.ID); });
    };
    const auto issue = [&](const server::Account& checked) {
        return Core().Db.Write(
            [&](server::Transaction& db) { return server::Accounts(db).IssueTokenIfUnchanged(checked); });
    };
    const server::Account beforeThePassword = read();
    const auto changed =
        Client->Ask(Message::ChangePasswordAsync, Auth(EncodedAuth(ann.Email, ann.Password)), std::string("a new one"));
    ASSERT_FALSE(changed.Error);
    EXPECT_FALSE(issue(beforeThePassword));
    EXPECT_EQ(Tokens(ann), 1) << "the new password's alone";

    const server::Account beforeTheAddress = read();
    ASSERT_FALSE(Client
                     ->Ask(Message::ChangeEmailAsync, Auth(EncodedAuth(ann.Email, "a new one")),
                           std::string("ann@new.example.org"))
                     .Error);
    EXPECT_FALSE(issue(beforeTheAddress));
    const std::optional<std::string> now = issue(read());
    ASSERT_TRUE(now) << "nothing changed since";
    EXPECT_TRUE(Works(EncodedAuth("ann@new.example.org", *now)));
}

TEST_F(Sessions, NoTokenOfASignInWithTheOldPasswordWorksOnceTheOwnerChangedIt) {
    // Hashes of the cost a real server pays leave each sign-in long enough between its read and its token.
    Settings.Hashing = server::HashCost::Interactive;
    Restart();
    const Account ann = MakeAccount("ann@example.org");
    const Auth old(EncodedAuth(ann.Email, ann.Password));
    // Devices on four networks sign in with the old password, over and over, until it is refused; the owner changes
    // it meanwhile from a fifth.
    std::atomic<bool> changing = false;
    std::atomic<bool> changed = false;
    std::mutex mutex;
    std::vector<std::string> tokens;
    int acrossTheChange = 0;
    std::vector<std::jthread> devices;
    for (int n = 2; n < 6; ++n) {
        devices.emplace_back([&, n] {
            PostClient device(Port(), fmt::format("127.0.0.{}", n));
            for (;;) {
                const bool before = !changed;
                const auto signedIn = device.Ask(Message::SignInAsync, old, false, false, false,
                                                 Platform::VantorStandalone, std::optional<PlayerIDType>());
                if (!signedIn.Value || !signedIn.Value->PlayerInstance) {
                    return;
                }
                const std::scoped_lock lock(mutex);
                tokens.push_back(signedIn.Value->Token);
                acrossTheChange += before && changing ? 1 : 0;
            }
        });
    }
    while (Tokens(ann) < 5) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    changing = true;
    PostClient owner(Port(), "127.0.0.9");
    ASSERT_FALSE(owner.Ask(Message::ChangePasswordAsync, old, std::string("a new one")).Error);
    changed = true;
    devices.clear();

    ASSERT_GT(tokens.size(), 4U);
    int working = 0;
    for (const std::string& token : tokens) {
        working += Works(EncodedAuth(ann.Email, token)) ? 1 : 0;
    }
    EXPECT_EQ(working, 0) << "of " << tokens.size() << " tokens, " << acrossTheChange
                          << " of sign-ins across the change";
    EXPECT_TRUE(SignIn(EncodedAuth(ann.Email, "a new one")));
}

/// Whether the server closes the socket within a few seconds; what it sends meanwhile is read and dropped.
bool ClosesSoon(SocketClient& socket) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!socket.Closed() && std::chrono::steady_clock::now() < until) {
        socket.Receive(std::chrono::milliseconds(100));
    }
    return socket.Closed();
}

// On the clock of the machine, which the other process keeps too.
using SocketsOfTokens = ServerTest;

TEST_F(SocketsOfTokens, SigningOutOrANewPasswordEndsThePlayersSocketsOnEveryProcess) {
    const Account ann = MakeAccount("ann@example.org");
    const Account bob = MakeAccount("bob@example.org");
    const std::string mine = fmt::format("MyGames.{}", ann.ID.GetValue());
    const auto hears = [&](SocketClient& socket) {
        const auto answer = socket.Ask(Message::SubscribeAsync, std::vector<std::string>{mine});
        if (answer.Error) {
            ADD_FAILURE() << answer.Error->what();
        }
        return answer.Value && answer.Value->empty();
    };
    SocketClient opened(Port(), ann.Cookie());
    SocketClient bobs(Port(), bob.Cookie());
    ASSERT_TRUE(hears(opened));
    std::optional<ServerProcess> other;
    std::optional<SocketClient> there;
    if (OnPostgres()) {
        other.emplace(Data.Path(), std::vector<std::string>{"--no-rate-limits", "--instance", "quorvel-2"});
        there.emplace(other->Port(), ann.Cookie());
        ASSERT_TRUE(hears(*there));
    }

    // A new password ends every token but the one that it gives, and every socket opened with one.
    const auto token =
        Client->Ask(Message::ChangePasswordAsync, Auth(EncodedAuth(ann.Email, ann.Password)), std::string("a new one"));
    ASSERT_FALSE(token.Error);
    EXPECT_TRUE(ClosesSoon(opened));
    if (there) {
        EXPECT_TRUE(ClosesSoon(*there)) << "on the other process";
    }
    EXPECT_FALSE(bobs.Closed());
    SocketClient withTheOldToken(Port(), ann.Cookie());
    EXPECT_FALSE(hears(withTheOldToken));

    // Signing out everywhere ends the sockets of the token that went on too.
    const Account after{ann.Email, "a new one", *token.Value, ann.ID};
    SocketClient reopened(Port(), after.Cookie());
    ASSERT_TRUE(hears(reopened));
    EXPECT_FALSE(Client->Ask(Message::SignOutAsync, after.Login(), true).Error);
    EXPECT_TRUE(ClosesSoon(reopened));
    SocketClient afterSigningOut(Port(), after.Cookie());
    EXPECT_FALSE(hears(afterSigningOut));
}

}  // namespace
}  // namespace quorvel::test
