#include <gtest/gtest.h>

#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/chat_room_requests.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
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
    // The sign-in with the begin and the savepoints, the account, the time-outs, the message, then the mail with the
    // release and the commit.
    EXPECT_LE(taken[2], 5);
    // Nothing: the sign-in and the mail are kept again, and the list stays kept through a save of its owner's
    // account, and of any that it shows, that leaves what it shows.
    EXPECT_EQ(taken[3], 0);
    // Nothing either: the profile is kept until something that it shows changes.
    EXPECT_EQ(taken[4], 0);
}

}  // namespace
}  // namespace quorvel::test
