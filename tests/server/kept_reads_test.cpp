#include "server/store/kept_reads.hpp"

#include <gtest/gtest.h>

#include "server/accounts/accounts.hpp"
#include "server/community/news_notices.hpp"
#include "server/net/push_relay.hpp"
#include "server/net/socket_hub.hpp"
#include "server/operating/sanctions.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/messaging/message_extras.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/protocol/requests/notification_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/server/games/game_fixture.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/game_server/test_database.hpp"
#include "tests/support/game_server/wire_client.hpp"
#include "tests/support/paths.hpp"
#include "tests/support/waiting.hpp"

// What the process keeps of the reads that every request repeats (its sign-in, its unread mail) is what the database
// holds: every change shows at the next request, from this process, from a program beside it and from another
// process on the same database.

namespace quorvel::test {
namespace {

using server::KeptReads;

KeptReads::SignIn SignInOf(int id) {
    return {.ID = PlayerIDType(id), .Email = "a@example.org", .Created = 1, .LastUsed = 1};
}

TEST(KeptReadsRules, AReadKeepsOnlyWhatNoChangeSinceItBeganCouldHaveMadeStale) {
    KeptReads kept;
    kept.Serve(true);
    const PlayerIDType ann(7);
    const PlayerIDType bob(8);

    // A read that began before a change of the account keeps nothing; another account's read is not held back.
    const KeptReads::Epoch before = kept.Now();
    kept.Drop(ann);
    kept.KeepSignIn("ann", SignInOf(7), before);
    kept.Keep(ann, KeptReads::Of::UnreadMail, 1, before);
    kept.KeepSignIn("bob", SignInOf(8), before);
    EXPECT_FALSE(kept.FindSignIn("ann"));
    EXPECT_FALSE(kept.Find<int>(ann, KeptReads::Of::UnreadMail));
    EXPECT_TRUE(kept.FindSignIn("bob"));

    // One that began after it keeps, until the next change, which drops the account's sign-ins and values alike.
    kept.KeepSignIn("ann", SignInOf(7), kept.Now());
    kept.Keep(ann, KeptReads::Of::UnreadMail, 1, kept.Now());
    ASSERT_TRUE(kept.FindSignIn("ann"));
    EXPECT_EQ(*kept.Find<int>(ann, KeptReads::Of::UnreadMail), 1);
    kept.Drop(ann);
    EXPECT_FALSE(kept.FindSignIn("ann"));
    EXPECT_FALSE(kept.Find<int>(ann, KeptReads::Of::UnreadMail));
    EXPECT_TRUE(kept.FindSignIn("bob"));

    // A change in a commit drops again as the commit ends: what a read kept meanwhile, from the view before the
    // commit, goes.
    kept.DropAfterCommit(ann, KeptReads::Mail);
    kept.Keep(ann, KeptReads::Of::UnreadMail, 2, kept.Now());
    ASSERT_TRUE(kept.Find<int>(ann, KeptReads::Of::UnreadMail));
    kept.CommitEnded();
    EXPECT_FALSE(kept.Find<int>(ann, KeptReads::Of::UnreadMail));

    // Dropping everything holds back every read that began before.
    const KeptReads::Epoch beforeAll = kept.Now();
    kept.DropAll();
    kept.KeepSignIn("bob", SignInOf(8), beforeAll);
    kept.Keep(bob, KeptReads::Of::UnreadMail, 3, beforeAll);
    EXPECT_FALSE(kept.FindSignIn("bob"));
    EXPECT_FALSE(kept.Find<int>(bob, KeptReads::Of::UnreadMail));
}

TEST(KeptReadsRules, NothingIsKeptWhileOtherProcessesChangesAreNotHeardNorByAProgramThatDoesNotServe) {
    KeptReads kept;
    kept.KeepSignIn("ann", SignInOf(7), kept.Now());
    EXPECT_FALSE(kept.FindSignIn("ann")) << "kept by a store that serves nobody";

    kept.Serve(true);
    kept.KeepSignIn("ann", SignInOf(7), kept.Now());
    ASSERT_TRUE(kept.FindSignIn("ann"));
    kept.Trust(false);
    EXPECT_FALSE(kept.FindSignIn("ann"));
    kept.KeepSignIn("ann", SignInOf(7), kept.Now());
    EXPECT_FALSE(kept.FindSignIn("ann"));
    // Heard again: what was read while deaf may have missed a change.
    const KeptReads::Epoch whileDeaf = kept.Now();
    kept.Trust(true);
    kept.KeepSignIn("ann", SignInOf(7), whileDeaf);
    EXPECT_FALSE(kept.FindSignIn("ann"));
    kept.KeepSignIn("ann", SignInOf(7), kept.Now());
    EXPECT_TRUE(kept.FindSignIn("ann"));

    // Another program's count of changes to the file: a larger one drops everything; a view older than one seen
    // may keep nothing.
    EXPECT_TRUE(kept.OutsideChanges(4));
    EXPECT_TRUE(kept.FindSignIn("ann"));
    EXPECT_TRUE(kept.OutsideChanges(5));
    EXPECT_FALSE(kept.FindSignIn("ann"));
    EXPECT_FALSE(kept.OutsideChanges(4));
    EXPECT_TRUE(kept.OutsideChanges(5));
}

TEST(KeptReadsRules, ADropNoticeNamesItsAccountAndChangeAndNothingElseReadsAsOne) {
    EXPECT_EQ(KeptReads::ReadDropNotice(KeptReads::DropNotice(PlayerIDType(1234), KeptReads::Shown)),
              std::pair(PlayerIDType(1234), KeptReads::Shown));
    for (const std::string_view other : {"- 0 k \n", "- 0 k 12\n", "- 0 k 12x 1\n", "- 0 k 12 9\n", "- 0 k 12 1",
                                         "abc 3 p 12\nAAAA", "- 0 c 12 1\n"}) {
        EXPECT_FALSE(KeptReads::ReadDropNotice(other)) << other;
    }
}

TEST(KeptReadsRules, AValueThatShowsOtherAccountsGoesWithAChangeOfAnyOfThem) {
    KeptReads kept;
    kept.Serve(true);
    const PlayerIDType ann(7);
    const PlayerIDType bob(8);
    const PlayerIDType cat(9);
    kept.KeepSignIn("ann", SignInOf(7), kept.Now());
    kept.Keep(ann, KeptReads::Of::UnreadMail, 0, kept.Now());
    kept.Keep(ann, KeptReads::Of::FriendsList, 1, kept.Now(), {bob, cat});
    kept.Drop(cat);
    EXPECT_FALSE(kept.Find<int>(ann, KeptReads::Of::FriendsList));
    EXPECT_TRUE(kept.FindSignIn("ann")) << "Ann's own sign-in shows nobody else";
    // A change of what shows Ann leaves what signs her in and her mail.
    kept.Keep(ann, KeptReads::Of::FriendsList, 1, kept.Now(), {bob, cat});
    const KeptReads::Epoch beforeShown = kept.Now();
    kept.Drop(ann, KeptReads::Shown);
    EXPECT_FALSE(kept.Find<int>(ann, KeptReads::Of::FriendsList));
    EXPECT_TRUE(kept.FindSignIn("ann"));
    EXPECT_TRUE(kept.Find<int>(ann, KeptReads::Of::UnreadMail));
    kept.KeepSignIn("ann", SignInOf(7), beforeShown);
    kept.Keep(ann, KeptReads::Of::FriendsList, 1, beforeShown, {bob, cat});
    EXPECT_FALSE(kept.Find<int>(ann, KeptReads::Of::FriendsList));

    // Read before Bob changed, it is not kept.
    const KeptReads::Epoch before = kept.Now();
    kept.Drop(bob);
    kept.Keep(ann, KeptReads::Of::FriendsList, 2, before, {bob, cat});
    EXPECT_FALSE(kept.Find<int>(ann, KeptReads::Of::FriendsList));
}

TEST(KeptReadsHeard, AProcessKeepsNothingWhileItsHearingConnectionIsLostAndDropsWhatItKeptOnceItHearsAgain) {
    if (!OnPostgres()) {
        GTEST_SKIP() << "processes tell one another only on PostgreSQL";
    }
    const TempDir data;
    const std::string database = TestStore(data.Path() / "quorvel.db").Database;
    // Another process's store, which lays the schema and whose writes tell of their drops.
    server::Store other(server::StoreLocation::Postgres(database));
    server::SocketHub hub(std::chrono::seconds(60), 32);
    KeptReads kept;
    kept.Serve(true);
    kept.Trust(false);
    server::PushRelay relay(database, hub, nullptr, {}, &kept);
    ASSERT_TRUE(relay.WaitUntilListening(std::chrono::seconds(10)));

    kept.KeepSignIn("ann", SignInOf(7), kept.Now());
    ASSERT_TRUE(kept.FindSignIn("ann"));
    other.Write([](server::Transaction& db) { db.DropKept(PlayerIDType(7), KeptReads::SignIns); });
    EXPECT_TRUE(WaitUntil([&] { return !kept.FindSignIn("ann"); })) << "the other process's drop was heard";

    kept.KeepSignIn("bob", SignInOf(8), kept.Now());
    ASSERT_TRUE(kept.FindSignIn("bob"));
    other.Write([](server::Transaction& db) {
        db.Integer(
            "SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = current_database() AND "
            "query LIKE 'LISTEN %'");
    });
    ASSERT_TRUE(WaitUntil([&] { return !relay.Listening(); }, std::chrono::seconds(5)));
    EXPECT_FALSE(kept.FindSignIn("bob")) << "nothing kept is served while changes could go unheard";
    kept.KeepSignIn("cat", SignInOf(9), kept.Now());
    EXPECT_FALSE(kept.FindSignIn("cat"));

    ASSERT_TRUE(relay.WaitUntilListening(std::chrono::seconds(10)));
    kept.KeepSignIn("cat", SignInOf(9), kept.Now());
    EXPECT_TRUE(kept.FindSignIn("cat"));
    EXPECT_FALSE(kept.FindSignIn("bob"));
}

class KeptReadsOfAServer : public ServerTest {
protected:
    /// A read that any signed-in player may make: nothing when it was answered, else the error.
    std::optional<ErrorTypes> Read(const Auth& auth) {
        const auto reply = Client->Ask(Message::GetFriendsAsync, auth);
        return reply.Error ? std::optional(reply.Error->ErrorType) : std::nullopt;
    }

    /// Whether mail and notices wait for the player, as a device whose check is due is told.
    std::pair<bool, bool> Unread(PostClient& client, const Account& who) {
        BinaryIO writer = FrameHeader{Message::GetFriendsAsync.Type, 99}.StartFrame();
        MessageExtrasUp up;
        up.NextMailCheck = DateTime();
        writer.Bare(up);
        writer.Write(who.Login());
        const PostClient::Answer answer = client.Post(writer.TakeBytes());
        OpenedFrame reply(answer.Body);
        const auto extras = reply.Reader.Read<std::optional<MessageExtrasDown>>();
        const UnreadMailCheckResults unread = extras.value().UnreadMailOpt.value();
        return {unread.HasUnreadMail, unread.UnackedInAppNotifications};
    }
    std::pair<bool, bool> Unread(const Account& who) { return Unread(*Client, who); }

    /// The store of a program beside the server on the same data, as the operator's.
    server::Store Beside() { return server::Store(TestStore(Data.Path() / "quorvel.db")); }
};

TEST_F(KeptReadsOfAServer, EveryChangeOfASignInEndsTheNextRequestThatItNoLongerSignsIn) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Auth phone = OtherDevice(ann);
    ASSERT_EQ(Read(ann.Login()), std::nullopt);
    ASSERT_EQ(Read(phone), std::nullopt);
    ASSERT_GE(Core().Db.Kept().SignInsKept(), 2U) << "the sign-ins are kept, or nothing here tests keeping";

    // Suspended and let back, by the server's own writes.
    const auto suspend = [&](DateTime until) {
        Core().Db.Write([&](server::Transaction& db) { server::KeepSuspensionEnd(db, ann.ID, until); });
    };
    suspend(TimeZk::UtcNow() + TimeSpan::FromDays(1));
    EXPECT_EQ(Read(ann.Login()), ErrorTypes::YouAreSuspended);
    suspend(DateTime::MinValue);
    EXPECT_EQ(Read(ann.Login()), std::nullopt);

    // One device signs out, then the other everywhere.
    ASSERT_FALSE(Client->Ask(Message::SignOutAsync, ann.Login(), false).Error);
    EXPECT_EQ(Read(ann.Login()), ErrorTypes::AuthFailed);
    EXPECT_EQ(Read(phone), std::nullopt);
    const Auth laptop = OtherDevice(ann);
    ASSERT_EQ(Read(laptop), std::nullopt);
    ASSERT_FALSE(Client->Ask(Message::SignOutAsync, phone, true).Error);
    EXPECT_EQ(Read(phone), ErrorTypes::AuthFailed);
    EXPECT_EQ(Read(laptop), ErrorTypes::AuthFailed);

    // A ban by the operator's program beside the server, which shares its file or its database.
    const Auth tablet = OtherDevice(ann);
    ASSERT_EQ(Read(tablet), std::nullopt);
    server::Store operatorStore = Beside();
    operatorStore.Write([&](server::Transaction& db) { server::KeepSuspensionEnd(db, ann.ID, DateTime::MaxValue); });
    if (OnPostgres()) {
        // Told as the operator's commit reaches the server's hearing connection.
        EXPECT_TRUE(WaitUntil([&] { return Read(tablet) == ErrorTypes::YouAreSuspended; }));
    } else {
        EXPECT_EQ(Read(tablet), ErrorTypes::YouAreSuspended);
    }
}

TEST_F(KeptReadsOfAServer, MailAndNoticesShowAtTheNextRequestOnceSentReadOrAcknowledged) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    EXPECT_EQ(Unread(bob), std::pair(false, false));
    ASSERT_GE(Core().Db.Kept().ValuesKept(), 1U);

    const DiscussionIDType mail =
        Client
            ->Ask(Message::CreatePrivateDiscussionAsync, ann.Login(), std::string("Alliance?"),
                  std::vector<PlayerIDType>{bob.ID}, std::string("Shall we?"))
            .Require();
    EXPECT_EQ(Unread(bob), std::pair(true, false));
    EXPECT_EQ(Unread(ann), std::pair(false, false));
    ASSERT_FALSE(Client->Ask(Message::GetDiscussionAsync, bob.Login(), mail, 0, 20, false).Error);
    EXPECT_EQ(Unread(bob), std::pair(false, false));
    // Ann's answer is news to Bob again.
    ASSERT_FALSE(Client->Ask(Message::CreatePostAsync, ann.Login(), mail, std::string("Well?")).Error);
    EXPECT_EQ(Unread(bob), std::pair(true, false));
    ASSERT_FALSE(Client->Ask(Message::DeletePrivateDiscussionAsync, bob.Login(), mail).Error);
    EXPECT_EQ(Unread(bob), std::pair(false, false));

    // A notice that the operator's program leaves for everyone, and its acknowledgement.
    server::Store operatorStore = Beside();
    server::TellNewFeatures(operatorStore, "Ladders", "Now with seasons.");
    if (OnPostgres()) {
        EXPECT_TRUE(WaitUntil([&] { return Unread(bob).second; }));
    } else {
        EXPECT_EQ(Unread(bob), std::pair(false, true));
    }
    const auto notices = Client->Ask(Message::GetInAppNotificationsAsync, bob.Login(), 0, 100).Require();
    ASSERT_EQ(notices.Notifications.size(), 1U);
    ASSERT_FALSE(Client
                     ->Ask(Message::AcknowledgeInAppNotificationsAsync, bob.Login(),
                           std::vector<std::int64_t>{notices.Notifications[0].ID})
                     .Error);
    EXPECT_EQ(Unread(bob), std::pair(false, false));
}

class KeptFriendsLists : public GamesTest {
protected:
    using Friends = std::vector<std::pair<std::string, int>>;
    Friends FriendsOf(const Account& who) {
        Friends names;
        auto reply = Client->Ask(Message::GetFriendsAsync, who.Login());
        for (const PlayerInfo& info : reply.Require().Players) {
            names.emplace_back(info.Name, info.TimesPlayedWithYou);
        }
        return names;
    }
};

TEST_F(KeptFriendsLists, EveryChangeOfWhatAFriendsListShowsShowsAtTheNextRead) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    const Account cat = MakeAccount("cat@example.org", "Cat");
    EXPECT_EQ(FriendsOf(ann), Friends{});
    ASSERT_GE(Core().Db.Kept().ValuesKept(), 1U) << "the list is kept, or nothing here tests keeping";

    ASSERT_FALSE(Client->Ask(Message::AddToInviteListAsync, ann.Login(), cat.ID).Error);
    EXPECT_EQ(FriendsOf(ann), (Friends{{"Cat", 0}}));
    // A game that Ann and Bob share, then one of Bob and Cat's, which Ann's list does not show.
    Create(ann, {InviteOf(ann), InviteOf(bob)}, Rules());
    EXPECT_EQ(FriendsOf(ann), (Friends{{"Cat", 0}, {"Bob", 1}}));
    EXPECT_EQ(FriendsOf(cat), Friends{});
    Create(bob, {InviteOf(bob), InviteOf(cat)}, Rules());
    EXPECT_EQ(FriendsOf(cat), (Friends{{"Bob", 1}}));
    EXPECT_EQ(FriendsOf(bob), (Friends{{"Ann", 1}, {"Cat", 1}}));
    // A friend's new name, saved as any change of her account is.
    Core().Db.Write([&](server::Transaction& db) {
        server::Accounts accounts(db);
        server::Account account = accounts.Get(cat.ID);
        accounts.Rename(account, "Kitty");
        accounts.Save(account);
    });
    EXPECT_EQ(FriendsOf(ann), (Friends{{"Kitty", 0}, {"Bob", 1}}));
    EXPECT_EQ(FriendsOf(bob), (Friends{{"Ann", 1}, {"Kitty", 1}}));
    // Blocked by Bob, then not; Kitty taken off the invite list.
    ASSERT_FALSE(Client->Ask(Message::AddToBlackListAsync, bob.Login(), ann.ID).Error);
    EXPECT_EQ(FriendsOf(ann), (Friends{{"Kitty", 0}}));
    EXPECT_EQ(FriendsOf(bob), (Friends{{"Kitty", 1}}));
    ASSERT_FALSE(Client->Ask(Message::RemoveFromBlackListAsync, bob.Login(), ann.ID).Error);
    EXPECT_EQ(FriendsOf(ann), (Friends{{"Kitty", 0}, {"Bob", 1}}));
    ASSERT_FALSE(Client->Ask(Message::RemoveFromInviteListAsync, ann.Login(), cat.ID).Error);
    EXPECT_EQ(FriendsOf(ann), (Friends{{"Bob", 1}}));
}

TEST_F(KeptReadsOfAServer, AnotherProcessOnTheDatabaseShowsEachChangeAsItsCommitReachesIt) {
    if (!OnPostgres()) {
        GTEST_SKIP() << "processes share a database only on PostgreSQL";
    }
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    ServerProcess other(Data.Path(), {"--no-rate-limits"});
    PostClient toOther(other.Port());
    const auto readOnOther = [&](const Auth& auth) {
        const auto reply = toOther.Ask(Message::GetFriendsAsync, auth);
        return reply.Error ? std::optional(reply.Error->ErrorType) : std::nullopt;
    };
    const Auth phone = OtherDevice(ann);
    ASSERT_EQ(readOnOther(ann.Login()), std::nullopt);
    ASSERT_EQ(readOnOther(phone), std::nullopt);
    ASSERT_EQ(Unread(toOther, bob), std::pair(false, false));
    const auto friendsOnOther = [&] {
        return toOther.Ask(Message::GetFriendsAsync, ann.Login()).Require().Players.size();
    };
    ASSERT_EQ(friendsOnOther(), 0U);
    ASSERT_FALSE(Client->Ask(Message::AddToInviteListAsync, ann.Login(), bob.ID).Error);
    EXPECT_TRUE(WaitUntil([&] { return friendsOnOther() == 1U; }));

    ASSERT_FALSE(Client
                     ->Ask(Message::CreatePrivateDiscussionAsync, ann.Login(), std::string("Alliance?"),
                           std::vector<PlayerIDType>{bob.ID}, std::string("Shall we?"))
                     .Error);
    EXPECT_TRUE(WaitUntil([&] { return Unread(toOther, bob).first; }));

    ASSERT_FALSE(Client->Ask(Message::SignOutAsync, ann.Login(), false).Error);
    EXPECT_TRUE(WaitUntil([&] { return readOnOther(ann.Login()) == ErrorTypes::AuthFailed; }));
    EXPECT_EQ(readOnOther(phone), std::nullopt);
    Core().Db.Write([&](server::Transaction& db) {
        server::KeepSuspensionEnd(db, ann.ID, TimeZk::UtcNow() + TimeSpan::FromDays(1));
    });
    EXPECT_TRUE(WaitUntil([&] { return readOnOther(phone) == ErrorTypes::YouAreSuspended; }));
}

}  // namespace
}  // namespace quorvel::test
