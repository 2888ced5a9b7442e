#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server/accounts/accounts.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/chat_room_requests.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/game_server/test_database.hpp"

namespace quorvel::test {
namespace {

using RoundTrips = ServerTest;

/// The round trips to the database that `request` took, once every write that it queued is committed.
template <class F>
std::int64_t RoundTripsOf(server::ServerCore& core, F request) {
    core.Db.Drain();
    const std::int64_t before = core.Db.RoundTrips();
    request();
    core.Db.Drain();
    return core.Db.RoundTrips() - before;
}

// A process on PostgreSQL waits for each round trip to the database in turn, so a request pays for every statement
// sent alone. A transaction's begin, a write's savepoints and their release read and write nothing: they go with
// the statement after them, or with the commit, which ends them all; a read's commit is not waited for, and its
// statements that wait for none of each other's rows go together (`Transaction::Ahead`). The statements themselves
// are the requests' own, each counted here: the sign-in (the token, the account's name and its suspension, in one,
// and on a write the whole account with them), which a read takes from what the process keeps once it has read it;
// then a change of time zone writes the account's record, in one statement whose count it does not wait for
// (`Transaction::ExecuteLater`); a post reads the account and the room's time-outs and adds the message; and each
// request asks for the unread mail, which the device's next check is due for, and which the process keeps as long
// as nothing changes it: a read sends it ahead with its own statements once the sign-in is checked, and a write
// with its release and its commit, after its own statements, whose changes it tells (`Transaction::Later`). The
// friends list and the full profile are kept as the sign-in and the mail are.
TEST_F(RoundTrips, OnPostgreSQLAWritesBeginAndSavepointsGoWithItsStatementsAndItsReleaseWithTheCommit) {
    if (!OnPostgres()) {
        GTEST_SKIP() << "SQLite's statements make no round trips";
    }
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    const Account cat = MakeAccount("cat@example.org", "Cat");
    ASSERT_FALSE(Client->Ask(Message::AddToInviteListAsync, ann.Login(), bob.ID).Error);
    ASSERT_FALSE(Client->Ask(Message::AddToInviteListAsync, ann.Login(), cat.ID).Error);
    SocketClient socket(Port(), ann.Cookie());
    const auto requests = [&](int minutes) {
        return std::array{
            RoundTripsOf(Core(),
                         [&] { EXPECT_FALSE(socket.Ask(Message::ChangeTimezoneAsync, ann.Login(), minutes).Error); }),
            RoundTripsOf(Core(),
                         [&] { EXPECT_FALSE(socket.Ask(Message::GetFullProfileAsync, ann.Login(), ann.ID).Error); }),
            RoundTripsOf(
                Core(),
                [&] {
                    EXPECT_FALSE(
                        socket.Ask(Message::SendChatRoomMessageAsync, ann.Login(), 0, std::string("hello")).Error);
                }),
            RoundTripsOf(
                Core(),
                [&] { EXPECT_EQ(socket.Ask(Message::GetFriendsAsync, ann.Login()).Require().Players.size(), 2U); }),
            RoundTripsOf(Core(),
                         [&] { EXPECT_FALSE(socket.Ask(Message::GetFullProfileAsync, ann.Login(), ann.ID).Error); })};
    };
    // The first time, each connection also prepares the statements.
    requests(60);
    const std::array taken = requests(120);
    // The sign-in and the account with the begin and the savepoints, then the account's update, whose count nothing
    // waits for, with the mail, the release, the notice that tells the other processes to drop what they keep of the
    // account, and the commit.
    EXPECT_LE(taken[0], 2);
    // Nothing: the save before changed neither the columns that the account is found by, which it read in its own
    // transaction, so that what signs it in and its mail stay kept, nor what the profile shows, which stays kept too.
    EXPECT_EQ(taken[1], 0);
    // The sign-in with the begin and the savepoints, the account, the time-outs, the message, the day's room of the
    // account and of the address, then the mail with the release and the commit.
    EXPECT_LE(taken[2], 6);
    // Nothing: the sign-in and the mail are kept again, and the list stays kept through a save of its owner's
    // account, and of any that it shows, that leaves what it shows.
    EXPECT_EQ(taken[3], 0);
    // Nothing either: the profile is kept until something that it shows changes.
    EXPECT_EQ(taken[4], 0);
}

/// Holds the store's writer inside a write until let go, so that the writes queued meanwhile go into one commit.
class HeldWriter {
public:
    explicit HeldWriter(server::Store& store) {
        store.WriteThen(
            [this](server::Transaction&) {
                std::unique_lock lock(_mutex);
                _held = true;
                _changed.notify_all();
                _changed.wait(lock, [this] { return _released; });
            },
            [](std::exception_ptr) {}, server::Store::Weight::PlaysTurn);
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [this] { return _held; });
    }
    ~HeldWriter() { Release(); }
    HeldWriter(const HeldWriter&) = delete;
    HeldWriter& operator=(const HeldWriter&) = delete;

    void Release() {
        const std::scoped_lock lock(_mutex);
        _released = true;
        _changed.notify_all();
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _held = false;
    bool _released = false;
};

/// Writes that arrive while the writer is held, each answered once the commit that takes them all is done.
class OneCommit {
public:
    explicit OneCommit(server::ServerCore& core) : _core(core), _held(core.Db) {}

    /// Queues the write; the index of its answer.
    template <class... Args>
    std::size_t Queue(const Request<void(Args...)>& request, const Args&... args) {
        const std::size_t at = _answers.size();
        _answers.emplace_back();
        _core.AnswerInNextCommit(RequestFrame(request, static_cast<std::int32_t>(at + 2), args...),
                                 server::Origin{.Address = "127.0.0.1"}, [this, at](std::optional<Bytes> reply) {
                                     const std::scoped_lock lock(_mutex);
                                     _answers[at] = std::move(reply);
                                     ++_answered;
                                     _changed.notify_all();
                                 });
        return at;
    }

    /// Lets the writer go on, and waits for every write queued to be committed and answered: the round trips that
    /// the commits took.
    std::int64_t Commit() {
        const std::int64_t before = _core.Db.RoundTrips();
        _held.Release();
        _core.Db.Drain();
        const std::int64_t trips = _core.Db.RoundTrips() - before;
        std::unique_lock lock(_mutex);
        _changed.wait_for(lock, std::chrono::seconds(30), [this] { return _answered == _answers.size(); });
        return trips;
    }

    /// The error of the write's answer, if it was refused.
    std::optional<ErrorTypes> Refusal(std::size_t at) {
        const std::scoped_lock lock(_mutex);
        EXPECT_TRUE(_answers[at].has_value()) << "write " << at << " was not answered";
        if (!_answers[at]) {
            return ErrorTypes::ServerError;
        }
        const Reply<void> reply = ReadReply<void>(*_answers[at]);
        return reply.Error ? std::optional(reply.Error->ErrorType) : std::nullopt;
    }

private:
    server::ServerCore& _core;
    HeldWriter _held;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<std::optional<Bytes>> _answers;
    std::size_t _answered = 0;
};

// On PostgreSQL a commit of many players' writes reads every one of their sign-ins, each with its whole account, in
// one statement as it begins, rather than one round trip for each write in turn. A write after another of the same
// commit that changed its account, or any token, reads its own again, and finds what that one changed.
TEST_F(RoundTrips, TheWritesOfACommitSignInTogetherAndEachFindsWhatTheWritesBeforeItChanged) {
    std::vector<Account> players;
    for (int i = 0; i < 6; ++i) {
        players.push_back(MakeAccount(fmt::format("player{}@example.org", i)));
    }
    for (const Account& player : players) {
        // The statements of each connection are prepared before the count.
        ASSERT_FALSE(Client->Ask(Message::ChangeReceiveCardDialogAsync, player.Login(), true).Error);
    }
    const Auth firstsOtherDevice = OtherDevice(players[0]);
    const Auth secondsOtherDevice = OtherDevice(players[1]);
    ASSERT_FALSE(Client->Ask(Message::ChangeReceiveCardDialogAsync, firstsOtherDevice, true).Error);
    {
        OneCommit commit(Core());
        std::vector<std::size_t> zones;
        for (std::size_t i = 0; i < players.size(); ++i) {
            zones.push_back(commit.Queue(Message::ChangeTimezoneAsync, players[i].Login(), static_cast<int>(60 + i)));
        }
        // The first player's account again, from another device, changed by its write before this one.
        const std::size_t dialog = commit.Queue(Message::ChangeReceiveCardDialogAsync, firstsOtherDevice, false);
        const std::int64_t trips = commit.Commit();
        for (const std::size_t at : zones) {
            EXPECT_FALSE(commit.Refusal(at));
        }
        EXPECT_FALSE(commit.Refusal(dialog));
        if (OnPostgres()) {
            // The sign-ins together, the first player's again, and the commit, where each write had its own.
            EXPECT_LE(trips, 4) << "round trips of a commit of " << players.size() + 1 << " writes";
        }
    }
    const auto stored = [&](const Account& player) {
        return Core().Db.Read([&](server::Transaction& db) { return server::Accounts(db).Get(player.ID).Player; });
    };
    EXPECT_EQ(stored(players[0]).Timezone, 60);
    EXPECT_FALSE(stored(players[0]).EnableReceiveCardDialog);
    EXPECT_EQ(stored(players[5]).Timezone, 65);

    // Tokens ended by a write of the commit sign in none of the writes after it.
    OneCommit commit(Core());
    const std::size_t out = commit.Queue(Message::SignOutAsync, players[1].Login(), true);
    const std::size_t after = commit.Queue(Message::ChangeTimezoneAsync, secondsOtherDevice, 120);
    const std::size_t other = commit.Queue(Message::ChangeTimezoneAsync, players[2].Login(), 180);
    commit.Commit();
    EXPECT_FALSE(commit.Refusal(out));
    EXPECT_EQ(commit.Refusal(after), ErrorTypes::AuthFailed);
    EXPECT_FALSE(commit.Refusal(other));
    EXPECT_EQ(stored(players[1]).Timezone, 61);
    EXPECT_EQ(stored(players[2]).Timezone, 180);
}

}  // namespace
}  // namespace quorvel::test
