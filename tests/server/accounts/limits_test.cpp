#include <latch>
#include <thread>

#include <gmock/gmock.h>

#include "server/net/hashing_queue.hpp"
#include "server/net/rate_limits.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_refusals.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/chat_room_requests.hpp"
#include "shared/protocol/requests/clan_requests.hpp"
#include "shared/protocol/requests/map_design_requests.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/game_server/server_process.hpp"

// Whatever may be repeated at will has a budget of its key, and what is over it is refused
// before it costs anything, with "Too many attempts; try again in N s". Time is moved by hand, never slept.

namespace quorvel::test {
namespace {

using testing::HasSubstr;
using testing::Optional;

constexpr int kGlobal = ChatRoomMessage::GlobalChatRoomID;

/// The words of a refusal for being over a limit, or nothing for any other answer.
template <class Result>
std::optional<std::string> TooMany(const Reply<Result>& reply) {
    if (!reply.Is(ErrorTypes::DenialOfService)) {
        return std::nullopt;
    }
    return ServerRefusals::ForThePlayer(reply.Error->ExtraInfo.value_or(""));
}

class Limits : public ServerTest {
protected:
    Reply<std::optional<SignInReturn>> SignIn(const std::string& email, const std::string& secret) {
        return Client->Ask(Message::SignInAsync, Auth(EncodedAuth(email, secret)), false, false, false,
                           Platform::VantorStandalone, std::optional<PlayerIDType>());
    }

    Reply<std::int64_t> Say(const Account& who, const std::string& text) {
        return Client->Ask(Message::SendChatRoomMessageAsync, who.Login(), kGlobal, text);
    }

    void Wait(double seconds) { Clock.Advance(TimeSpan::FromSeconds(seconds)); }

    ManualClock Clock;
};

TEST_F(Limits, AGuesserOfOnePasswordWaitsLongerEachTimeAndTheRightPasswordWaitsToo) {
    const Account ann = MakeAccount("ann@example.org");
    // The owner who mistypes a few times never waits.
    for (int i = 0; i < 5; ++i) {
        const auto wrong = SignIn(ann.Email, fmt::format("guess {}", i));
        ASSERT_FALSE(wrong.Error) << i;
        EXPECT_FALSE(wrong.Value);
    }
    // The sixth wrong guess is checked, and holds the account back for a second.
    EXPECT_FALSE(SignIn(ann.Email, "guess 5").Value);
    EXPECT_THAT(TooMany(SignIn(ann.Email, ann.Password)), Optional(std::string("Too many attempts; try again in 1 s")));

    // 160 guesses at once: each is refused before its hash, and so is the right password after them.
    int refused = 0;
    for (int i = 0; i < 160; ++i) {
        refused += TooMany(SignIn(ann.Email, fmt::format("again {}", i))).has_value();
    }
    EXPECT_EQ(refused, 160);
    EXPECT_TRUE(TooMany(SignIn(ann.Email, ann.Password)));

    // Each wrong guess after the wait doubles it, up to a quarter of an hour.
    int wait = 1;
    for (const int seconds : {2, 4, 8, 16, 32, 64, 128, 256, 512, 900}) {
        Wait(wait);
        EXPECT_FALSE(SignIn(ann.Email, "still wrong").Value);
        EXPECT_THAT(TooMany(SignIn(ann.Email, ann.Password)),
                    Optional(fmt::format("Too many attempts; try again in {} s", seconds)));
        wait = seconds;
    }

    // A token is no guess: the owner's devices that are signed in go on.
    EXPECT_TRUE(SignIn(ann.Email, ann.Token).Value);
    // Once the wait is over the right password signs in, and clears the count.
    Wait(900);
    EXPECT_TRUE(SignIn(ann.Email, ann.Password).Value);
    EXPECT_FALSE(SignIn(ann.Email, "one slip").Value);
    EXPECT_TRUE(SignIn(ann.Email, ann.Password).Value);
}

// A mistyped password earns no wait, so a server clock set back afterwards, as a time service may, holds nobody back.
TEST_F(Limits, AMistypeBeforeTheServersClockIsSetBackHoldsTheOwnerBackNoLonger) {
    const Account ann = MakeAccount("ann@example.org");
    EXPECT_FALSE(SignIn(ann.Email, "one slip").Value);
    Clock.SetWallClock(Clock.UtcNow() - TimeSpan::FromSeconds(30));
    const auto right = SignIn(ann.Email, ann.Password);
    EXPECT_EQ(TooMany(right), std::nullopt);
    EXPECT_TRUE(right.Value);
}

// A guesser gains nothing from the server's restart: the account's delay is where it was, and goes on growing.
TEST_F(Limits, AnAccountsDelayOutlivesARestartOfTheServer) {
    const Account ann = MakeAccount("ann@example.org");
    for (int i = 0; i < 7; ++i) {
        Wait(4);
        EXPECT_FALSE(SignIn(ann.Email, fmt::format("guess {}", i)).Value) << i;
    }
    Wait(1);
    RestartOnSamePort();
    EXPECT_THAT(TooMany(SignIn(ann.Email, ann.Password)), Optional(std::string("Too many attempts; try again in 1 s")));
    Wait(1);
    EXPECT_FALSE(SignIn(ann.Email, "guess 7").Value);
    EXPECT_THAT(TooMany(SignIn(ann.Email, ann.Password)), Optional(std::string("Too many attempts; try again in 4 s")));
    // Once the wait is over the right password signs in, and the count is gone for the next start too.
    Wait(4);
    EXPECT_TRUE(SignIn(ann.Email, ann.Password).Value);
    RestartOnSamePort();
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(TooMany(SignIn(ann.Email, fmt::format("mistyped {}", i)))) << i;
    }
}

TEST_F(Limits, EveryPathThatTakesAPasswordCountsAgainstTheSameAccount) {
    const Account ann = MakeAccount("ann@example.org");
    const Auth wrong(EncodedAuth(ann.Email, "not it"));
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(
            Client->Ask(Message::ChangePasswordAsync, wrong, std::string("a new secret")).Is(ErrorTypes::AuthFailed));
        EXPECT_TRUE(
            Client->Ask(Message::ChangeEmailAsync, wrong, std::string("x@example.org")).Is(ErrorTypes::AuthFailed));
    }
    EXPECT_TRUE(Client->Ask(Message::DeleteAccountAsync, ann.Login(), std::optional<std::string>("not it"))
                    .Is(ErrorTypes::BadPassword));
    EXPECT_FALSE(SignIn(ann.Email, "not it").Value);
    EXPECT_TRUE(TooMany(SignIn(ann.Email, ann.Password)));
    EXPECT_TRUE(TooMany(Client->Ask(Message::ChangePasswordAsync, Auth(EncodedAuth(ann.Email, ann.Password)),
                                    std::string("a new secret"))));
    EXPECT_TRUE(TooMany(Client->Ask(Message::DeleteAccountAsync, ann.Login(), std::optional(ann.Password))));
}

TEST_F(Limits, AnAddressThatGuessesAtManyAccountsIsHeldBackForAllOfThem) {
    const Account ann = MakeAccount("ann@example.org");
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(SignIn(fmt::format("nobody{}@example.org", i), "password").Value) << i;
    }
    EXPECT_FALSE(SignIn("nobody20@example.org", "password").Value);
    EXPECT_THAT(TooMany(SignIn("nobody21@example.org", "password")), Optional(HasSubstr("try again in 1 s")));
    EXPECT_TRUE(TooMany(SignIn(ann.Email, ann.Password)));
    EXPECT_TRUE(SignIn(ann.Email, ann.Token).Value) << "a token is no guess";
    // A success of the address's own does not clear its count: the next failure waits longer.
    Wait(1);
    EXPECT_TRUE(SignIn(ann.Email, ann.Password).Value);
    EXPECT_FALSE(SignIn("nobody22@example.org", "password").Value);
    EXPECT_THAT(TooMany(SignIn(ann.Email, ann.Password)), Optional(HasSubstr("try again in 2 s")));
    // An hour without a failure forgets it.
    Wait(3600);
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(SignIn(fmt::format("later{}@example.org", i), "password").Value) << i;
    }
    EXPECT_TRUE(SignIn(ann.Email, ann.Password).Value);
}

TEST_F(Limits, AStrangersGuessesHoldBackTheStrangerAndNeverTheOwnerElsewhere) {
    const Account ann = MakeAccount("ann@example.org");
    PostClient stranger(Port(), "127.0.0.20");
    const auto guess = [&](const std::string& secret) {
        return stranger.Ask(Message::SignInAsync, Auth(EncodedAuth(ann.Email, secret)), false, false, false,
                            Platform::VantorStandalone, std::optional<PlayerIDType>());
    };
    for (int i = 0; i < 9; ++i) {
        EXPECT_FALSE(guess(fmt::format("guess {}", i)).Value) << i;
    }
    EXPECT_TRUE(TooMany(guess(ann.Password)));
    EXPECT_TRUE(SignIn(ann.Email, ann.Password).Value);
    // A guess every quarter of an hour, for a day, keeps the stranger waiting and lets the owner in.
    for (int i = 0; i < 96; ++i) {
        Wait(900);
        ASSERT_FALSE(guess(fmt::format("later {}", i)).Value) << i;
        ASSERT_TRUE(SignIn(ann.Email, ann.Password).Value) << i;
    }
}

TEST_F(Limits, GuessersOfManyNetworksHoldBackNewDevicesButNotOnesSignedInAlready) {
    const Account ann = MakeAccount("ann@example.org");
    // Five networks spend the free guesses of every network together: the 21st holds the account back, and what comes
    // after it meanwhile is refused unchecked.
    for (int network = 0; network < 5; ++network) {
        PostClient guesser(Port(), fmt::format("127.0.1.{}", network + 1));
        for (int i = 0; i < 5; ++i) {
            EXPECT_FALSE(guesser
                             .Ask(Message::SignInAsync, Auth(EncodedAuth(ann.Email, fmt::format("guess {}", i))), false,
                                  false, false, Platform::VantorStandalone, std::optional<PlayerIDType>())
                             .Value);
        }
    }
    EXPECT_THAT(TooMany(SignIn(ann.Email, ann.Password)), Optional(std::string("Too many attempts; try again in 1 s")));
    // A device signed in to the account takes its right password, and only that.
    SocketClient device(Port(), ann.Cookie());
    const auto signIn = [&](const std::string& secret) {
        return device.Ask(Message::SignInAsync, Auth(EncodedAuth(ann.Email, secret)), false, false, false,
                          Platform::VantorStandalone, std::optional<PlayerIDType>());
    };
    EXPECT_TRUE(signIn(ann.Password).Value);
    EXPECT_FALSE(signIn("mistyped").Value);
    SocketClient someoneElse(Port(), MakeAccount("bob@example.org").Cookie());
    EXPECT_TRUE(TooMany(someoneElse.Ask(Message::SignInAsync, Auth(EncodedAuth(ann.Email, ann.Password)), false, false,
                                        false, Platform::VantorStandalone, std::optional<PlayerIDType>())));
    // The device's slip was a free guess of its network, which doubled the account's delay.
    Wait(2);
    EXPECT_TRUE(SignIn(ann.Email, ann.Password).Value);
}

TEST_F(Limits, TurningASilentAccountIntoAFullOneTellsOfAddressesInUseOnlyWithinTheNewAccountsBudget) {
    MakeAccount("taken@example.org");
    const Account silent = MakeSilent();
    const auto ask = [&] {
        return Client->Ask(Message::SignUpSilentAsync, silent.Login(), std::string("taken@example.org"),
                           std::string("Somebody"), GameColor{3}, std::string("long enough"));
    };
    // The two accounts made spent two of the address's ten.
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(ask().Is(ErrorTypes::EmailInUse)) << i;
    }
    EXPECT_THAT(TooMany(ask()), Optional(std::string("Too many attempts; try again in 600 s")));
}

TEST_F(Limits, ChangingOnesOwnAddressTellsOfAddressesInUseOnlyWithinTheNewAccountsBudget) {
    MakeAccount("taken@example.org");
    const Account ann = MakeAccount("ann@example.org");
    const auto ask = [&](const std::string& email) {
        return Client->Ask(Message::ChangeEmailAsync, Auth(EncodedAuth(ann.Email, ann.Password)), email);
    };
    // The two accounts made spent two of the address's ten.
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(ask("taken@example.org").Is(ErrorTypes::EmailInUse)) << i;
    }
    EXPECT_THAT(TooMany(ask("taken@example.org")), Optional(std::string("Too many attempts; try again in 600 s")));
    EXPECT_TRUE(TooMany(ask("free@example.org"))) << "a free address too, so that a refusal tells nothing";
    Wait(600);
    EXPECT_FALSE(ask("free@example.org").Error);
}

TEST_F(Limits, AWrongPasswordForAnAddressWithoutAnAccountIsHashedAsOneWithAnAccountIs) {
    // At the cost that players' passwords have, a hash is what a wrong password's answer mostly takes.
    Settings.Hashing = server::HashCost::Interactive;
    Restart();
    MakeAccount("ann@example.org");
    const auto quickest = [&](const std::string& email) {
        auto least = std::chrono::steady_clock::duration::max();
        for (int i = 0; i < 3; ++i) {
            const auto started = std::chrono::steady_clock::now();
            EXPECT_FALSE(SignIn(email, fmt::format("wrong {}", i)).Value);
            least = std::min(least, std::chrono::steady_clock::now() - started);
        }
        return least;
    };
    const auto known = quickest("ann@example.org");
    const auto unknown = quickest("nobody@example.org");
    EXPECT_GT(unknown * 4, known) << "an unknown address was answered without a hash";
}

TEST_F(Limits, AnAddressMakesTenAccountsAtOnceThenOneEveryTenMinutes) {
    for (int i = 0; i < 10; ++i) {
        MakeSilent();
    }
    const auto silent = Client->Ask(Message::CreateSilentAccountAsync, std::optional<std::string>(),
                                    std::optional<GameColor>(), Platform::VantorStandalone,
                                    std::optional<std::string>(), std::optional<std::string>(), std::optional<Bytes>());
    EXPECT_THAT(TooMany(silent), Optional(std::string("Too many attempts; try again in 600 s")));
    const auto full = Client->Ask(Message::SignUpAsync, std::string("eleventh@example.org"),
                                  std::optional<std::string>(), std::string("Eleven"), GameColor{3},
                                  std::string("long enough"), std::optional<std::string>(), Platform::VantorStandalone,
                                  std::optional<std::string>(), std::optional<std::string>(), std::optional<Bytes>());
    EXPECT_TRUE(TooMany(full));
    Wait(600);
    MakeAccount("eleventh@example.org");
    EXPECT_EQ(Core().Db.Read([](server::Transaction& t) { return *t.Integer("SELECT COUNT(*) FROM accounts"); }), 11);
}

TEST_F(Limits, APlayerSaysTenLinesAtOnceThenOneEveryThreeSeconds) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(Say(ann, fmt::format("line {}", i)).Error) << i;
    }
    EXPECT_THAT(TooMany(Say(ann, "one too many")), Optional(std::string("Too many attempts; try again in 3 s")));
    EXPECT_FALSE(Say(bob, "another player talks on").Error);
    Wait(3);
    EXPECT_FALSE(Say(ann, "after a breath").Error);
    EXPECT_TRUE(TooMany(Say(ann, "and at once again")));
}

TEST_F(Limits, APlayerWritesSixtyTimesAtOnceThenFiveTimesASecond) {
    const Account ann = MakeAccount("ann@example.org");
    const Account bob = MakeAccount("bob@example.org");
    for (int i = 0; i < 60; ++i) {
        ASSERT_FALSE(Client->Ask(Message::ChangeTimezoneAsync, ann.Login(), i).Error) << i;
    }
    const auto over = Client->Ask(Message::ChangeTimezoneAsync, ann.Login(), 61);
    EXPECT_THAT(TooMany(over), Optional(std::string("Too many attempts; try again in 1 s")));
    EXPECT_FALSE(Client->Ask(Message::ChangeTimezoneAsync, bob.Login(), 1).Error);
    // Reads are not writes.
    EXPECT_FALSE(Client->Ask(Message::GetSuspensionDataAsync, ann.Login()).Error);
    Wait(0.2);
    EXPECT_FALSE(Client->Ask(Message::ChangeTimezoneAsync, ann.Login(), 62).Error);
    EXPECT_TRUE(TooMany(Client->Ask(Message::ChangeTimezoneAsync, ann.Login(), 63)));
}

// Uploads and the changes that take a password open their own transactions, and are paid for as every other write is,
// before anything that was sent is read or hashed.
TEST_F(Limits, UploadsAndPasswordChangesArePaidForFromTheSameWritesBeforeTheyAreRead) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    ASSERT_EQ(RunServerCommand(Data.Path(), {"--grant-mod-developer", ann.Email}).Status, 0);
    const ModIDType mod = Client
                              ->Ask(Message::CreateModAsync, ann.Login(), std::string("Mine"),
                                    std::optional<std::string>(), std::vector<std::string>())
                              .Require();
    const MapFamily family = Client
                                 ->Ask(Message::CreateMapFamilyAsync, ann.Login(), std::string("Islands"),
                                       std::string(""), std::string("<svg/>"))
                                 .Require();
    const MapIDType map = Client->Ask(Message::GetMapsInFamilyAsync, ann.Login(), family.ID).Require().at(0).ID;
    const Auth typed = EncodedAuth(ann.Email, ann.Password);
    const std::vector<std::pair<std::string, std::function<std::optional<std::string>()>>> uploads{
        {"profile picture",
         [&] {
             return TooMany(Client->Ask(Message::StoreProfileImageAsync, ann.Login(), std::optional(PngOf(8, 8))));
         }},
        {"clan icon",
         [&] { return TooMany(Client->Ask(Message::StoreClanIconAsync, ann.Login(), std::optional(PngOf(8, 8)))); }},
        {"map drawing",
         [&] { return TooMany(Client->Ask(Message::UploadVisionAsync, ann.Login(), map, std::string("<svg/>"))); }},
        {"new map family",
         [&] {
             return TooMany(Client->Ask(Message::CreateMapFamilyAsync, ann.Login(), std::string("More"),
                                        std::string(""), std::string("<svg/>")));
         }},
        {"mod files",
         [&] { return TooMany(Client->Ask(Message::UploadDevelopmentModAsync, ann.Login(), mod, Bytes(), Bytes())); }},
        {"new password",
         [&] { return TooMany(Client->Ask(Message::ChangePasswordAsync, typed, std::string("another horse"))); }},
        {"new address",
         [&] { return TooMany(Client->Ask(Message::ChangeEmailAsync, typed, std::string("ann@example.com"))); }},
        {"account's end",
         [&] {
             return TooMany(
                 Client->Ask(Message::DeleteAccountAsync, ann.Login(), std::optional<std::string>(ann.Password)));
         }},
    };
    // A profile picture costs a write as a new time zone does.
    Wait(60);
    for (int i = 0; i < 59; ++i) {
        ASSERT_FALSE(Client->Ask(Message::ChangeTimezoneAsync, ann.Login(), i).Error) << i;
    }
    EXPECT_EQ(uploads.front().second(), std::nullopt);
    EXPECT_TRUE(TooMany(Client->Ask(Message::ChangeTimezoneAsync, ann.Login(), 60)));
    for (const auto& [what, upload] : uploads) {
        EXPECT_THAT(upload(), Optional(HasSubstr("Too many attempts"))) << what;
    }
    // None of them was kept: the account is there, with its address and password.
    EXPECT_FALSE(SignIn(ann.Email, ann.Password).Error);
}

TEST(RateLimiter, CountsAnIPv6SubscriberByItsNetworkAndAMappedIPv4AddressAsItself) {
    using server::AddressKey;
    EXPECT_EQ(AddressKey("203.0.113.7"), "203.0.113.7");
    EXPECT_EQ(AddressKey("::ffff:203.0.113.7"), "203.0.113.7");
    EXPECT_EQ(AddressKey("2001:db8:1:2:aaaa::1"), AddressKey("2001:db8:1:2:bbbb::9"));
    EXPECT_EQ(AddressKey("2001:db8:1:2:aaaa::1"), "2001:db8:1:2::/64");
    EXPECT_NE(AddressKey("2001:db8:1:2::1"), AddressKey("2001:db8:1:3::1"));
    EXPECT_EQ(AddressKey("not an address"), "not an address");
}

TEST(RateLimiter, RemembersNoMoreKeysThanItsLimit) {
    const ManualClock clock;
    server::Buckets buckets(server::Budget{.Burst = 2, .Every = std::chrono::seconds(1)}, 100);
    server::Backoffs backoffs(server::Backoff{}, 100);
    for (int i = 0; i < 10'000; ++i) {
        buckets.Take(fmt::format("key {}", i));
        backoffs.Failed(fmt::format("key {}", i));
    }
    EXPECT_LE(buckets.Keys(), 100U);
    EXPECT_LE(backoffs.Keys(), 100U);
    // The newest are kept.
    EXPECT_FALSE(buckets.Take("key 9999"));
    EXPECT_TRUE(buckets.Take("key 9999"));
}

/// The hashing queue, run by hand: its one thread is held until the test has queued what it wants.
class Hashing : public testing::Test {
protected:
    server::HashingQueue Queue{1, 1000, 10'000};
    std::latch Held{1};
    std::mutex Mutex;
    std::vector<std::string> Order;

    void HoldTheThread() {
        ASSERT_EQ(Queue.Post("198.51.100.1", [this] { Held.wait(); }), server::HashingQueue::Posted::Yes);
    }
    server::HashingQueue::Posted Post(const std::string& address, const std::string& name) {
        return Queue.Post(address, [this, name] {
            const std::scoped_lock lock(Mutex);
            Order.push_back(name);
        });
    }
};

TEST_F(Hashing, AnotherAddressIsServedInTurnWhileOneFloodsTheQueue) {
    HoldTheThread();
    for (int i = 0; i < 100; ++i) {
        Post("203.0.113.66", fmt::format("flood {}", i));
    }
    Post("192.0.2.5", "quiet");
    Held.count_down();
    Queue.join();
    ASSERT_EQ(Order.size(), 101U);
    // Before this queue, "quiet" came last, after the whole flood.
    const auto quiet = std::ranges::find(Order, "quiet") - Order.begin();
    EXPECT_LE(quiet, 1) << testing::PrintToString(Order);
}

TEST(HashingQueue, AnAddressMayHaveOnlyItsShareWaitingAndTheQueueAsAWholeIsBounded) {
    using enum server::HashingQueue::Posted;
    server::HashingQueue queue(1, 2, 5);
    std::latch started(1);
    std::latch held(1);
    EXPECT_EQ(queue.Post("203.0.113.66",
                         [&] {
                             started.count_down();
                             held.wait();
                         }),
              Yes);
    started.wait();
    // The hash that runs waits no longer.
    EXPECT_EQ(queue.Post("203.0.113.66", [] {}), Yes);
    EXPECT_EQ(queue.Post("203.0.113.66", [] {}), Yes);
    EXPECT_EQ(queue.Post("203.0.113.66", [] {}), AddressFull);
    EXPECT_EQ(queue.Post("2001:db8::1", [] {}), Yes);
    EXPECT_EQ(queue.Post("2001:db8::2", [] {}), Yes);
    EXPECT_EQ(queue.Post("2001:db8::3", [] {}), AddressFull) << "the same /64";
    EXPECT_EQ(queue.Post("192.0.2.1", [] {}), Yes);
    EXPECT_EQ(queue.Waiting(), 5U);
    EXPECT_EQ(queue.Post("192.0.2.9", [] {}), Full);
    held.count_down();
    queue.join();
    EXPECT_EQ(queue.Waiting(), 0U);
}

TEST(HashingQueue, TheFramesWaitingAreBoundedInBytesButOneAlwaysWaits) {
    using enum server::HashingQueue::Posted;
    server::HashingQueue queue(1, 10, 10, 1000);
    std::latch started(1);
    std::latch held(1);
    EXPECT_EQ(queue.Post("192.0.2.1",
                         [&] {
                             started.count_down();
                             held.wait();
                         }),
              Yes);
    started.wait();
    EXPECT_EQ(queue.Post(
                  "192.0.2.2", [] {}, 5000),
              Yes)
        << "alone, whatever its size";
    EXPECT_EQ(queue.Post(
                  "192.0.2.3", [] {}, 10),
              Full);
    held.count_down();
    queue.join();
    EXPECT_EQ(queue.Post(
                  "192.0.2.3", [] {}, 600),
              Yes);
}

}  // namespace
}  // namespace quorvel::test
