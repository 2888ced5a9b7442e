#include "server/store/kept_reads.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>
#include <signal.h>

#include "server/accounts/accounts.hpp"
#include "server/accounts/birthdays.hpp"
#include "server/accounts/kept_friends.hpp"
#include "server/accounts/last_seen.hpp"
#include "server/accounts/player_records.hpp"
#include "server/accounts/toasts.hpp"
#include "server/community/news_notices.hpp"
#include "server/net/push_relay.hpp"
#include "server/net/socket_hub.hpp"
#include "server/operating/operator_actions.hpp"
#include "server/operating/sanctions.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/protocol/achievements/achievement_enum.hpp"
#include "shared/protocol/messaging/message_extras.hpp"
#include "shared/protocol/progress/toasts.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/notification_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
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

/// On PostgreSQL, a second server process on the test's database and a client of it, which keep reads of their own;
/// on SQLite, whose file one process serves, neither.
struct KeptReadsSecondProcess {
    std::optional<ServerProcess> Server;
    std::optional<PostClient> Client;

    KeptReadsSecondProcess(const std::filesystem::path& data, bool onPostgres) {
        if (onPostgres) {
            Server.emplace(data, std::vector<std::string>{"--no-rate-limits"});
            Client.emplace(Server->Port());
        }
    }
};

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

TEST(KeptReadsRules, TheWriterFindsNoSignInThatItsCommitDropsThoughAReadKeptItAgainMeanwhile) {
    KeptReads kept;
    kept.Serve(true);
    kept.KeepSignIn("ann", SignInOf(7), kept.Now());
    kept.KeepSignIn("bob", SignInOf(8), kept.Now());

    // A write of the commit ends Ann's sign-ins. A read that begins after it, and so sees the database as it was
    // before the commit, keeps her sign-in again: the readers may find it until the commit ends, a later write of
    // the same commit may not.
    kept.DropAfterCommit(PlayerIDType(7), KeptReads::SignIns);
    kept.KeepSignIn("ann", SignInOf(7), kept.Now());
    EXPECT_TRUE(kept.FindSignIn("ann"));
    EXPECT_FALSE(kept.FindSignIn("ann", true));
    // Another account's change, or a change of Bob's that leaves his sign-ins, holds back none of his.
    kept.DropAfterCommit(PlayerIDType(8), KeptReads::Mail);
    EXPECT_TRUE(kept.FindSignIn("bob", true));

    // Once the commit has ended, what is kept again is the writer's too.
    kept.CommitEnded();
    EXPECT_FALSE(kept.FindSignIn("ann"));
    kept.KeepSignIn("ann", SignInOf(7), kept.Now());
    EXPECT_TRUE(kept.FindSignIn("ann", true));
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

// A drop notice names its account and change, and how the account is shown now where the drop knows: the
// profile's digest on the drop's own line, the list's on a line before it, which a process of the build before passes
// over (it drops every list that shows the account). A payload that holds anything else reads as none, so that the
// process that hears it drops everything.
TEST(KeptReadsRules, ADropNoticeNamesItsAccountChangeAndDigestsAndNothingElseReadsAsOne) {
    using Dropped = KeptReads::Dropped;
    using Drops = std::vector<Dropped>;
    const KeptReads::ShownAs both{.Profile = 0xFEDCBA9876543210ULL, .Listed = 0x12ab};
    EXPECT_EQ(KeptReads::ReadDropNotices(KeptReads::DropNotice(PlayerIDType(1234), KeptReads::Shown)),
              (Drops{{PlayerIDType(1234), KeptReads::Shown}}));
    EXPECT_EQ(KeptReads::DropNotice(PlayerIDType(1234), KeptReads::Everything, both),
              "- 0 k 1234 listed 12ab\n- 0 k 1234 15 fedcba9876543210\n");
    EXPECT_EQ(KeptReads::ReadDropNotices(KeptReads::DropNotice(PlayerIDType(1234), KeptReads::Everything, both) +
                                         KeptReads::DropNotice(PlayerIDType(5), KeptReads::Mail)),
              (Drops{{PlayerIDType(1234), KeptReads::Everything, both}, {PlayerIDType(5), KeptReads::Mail}}));
    // A sight written, beside a drop, in the same form.
    EXPECT_EQ(KeptReads::SeenNotice(PlayerIDType(77), 0x8d1f00c0ffeeLL), "- 0 k 77 seen 8d1f00c0ffee\n");
    EXPECT_EQ(KeptReads::ReadDropNotices(KeptReads::SeenNotice(PlayerIDType(77), 0x8d1f00c0ffeeLL) +
                                         KeptReads::DropNotice(PlayerIDType(5), KeptReads::Mail)),
              (Drops{{.Account = PlayerIDType(77), .Seen = 0x8d1f00c0ffeeLL}, {PlayerIDType(5), KeptReads::Mail}}));
    // As the build before tells it: the profile's digest alone.
    EXPECT_EQ(KeptReads::ReadDropNotices("- 0 k 5 4 0\n"),
              (Drops{{PlayerIDType(5), KeptReads::Shown, KeptReads::ShownAs{.Profile = 0}}}));
    for (const std::string_view other : {"- 0 k \n",
                                         "- 0 k 12\n",
                                         "- 0 k 12x 1\n",
                                         "- 0 k 12 16\n",
                                         "- 0 k 12 1",
                                         "abc 3 p 12\nAAAA",
                                         "- 0 c 12 1\n",
                                         "- 0 k 12 4 \n",
                                         "- 0 k 12 4 xyz\n",
                                         "- 0 k 12 1 ab\n",
                                         "- 0 k 12 4 ab cd\n",
                                         "- 0 k 99999999999 4\n",
                                         "- 0 k 12 4 10000000000000000\n",
                                         "- 0 k 12 listed ab\n",
                                         "- 0 k 12 listed ab\n- 0 k 13 4 cd\n",
                                         "- 0 k 12 listed ab\n- 0 k 12 4\n",
                                         "- 0 k 12 listed\n- 0 k 12 4 cd\n",
                                         "- 0 k 12 4\n- 0 k 13 x\n",
                                         "- 0 k 12 seen\n",
                                         "- 0 k 12 seen xyz\n",
                                         "- 0 k 12 seen 8000000000000000\n",
                                         "- 0 k 12 listed ab\n- 0 k 12 seen cd\n"}) {
        EXPECT_FALSE(KeptReads::ReadDropNotices(other)) << other;
    }
}

// A change that only the profile shows, such as an achievement, leaves the lists that show the account, whose entry
// is as it was, and drops the profiles that show it; a drop that tells only the profile's digest, as a process of the
// build before sends, drops the lists too.
TEST(KeptReadsRules, AChangeThatOnlyAProfileShowsLeavesTheListsThatShowTheAccount) {
    KeptReads kept;
    kept.Serve(true);
    const PlayerIDType ann(7);
    const PlayerIDType bob(8);
    const KeptReads::ShownAs bobAsHe{.Profile = 1, .Listed = 10};
    const KeptReads::ShownAs bobWithAnAchievement{.Profile = 2, .Listed = 10};
    const auto keep = [&](KeptReads::Epoch from, KeptReads::ShownAs seen) {
        kept.Keep(ann, KeptReads::Of::FriendsList, 1, from, {{bob, seen}});
        kept.Keep(bob, KeptReads::Of::FullProfile, 2, from, {{bob, seen}});
    };
    const auto keptNow = [&] {
        return std::pair(kept.Find<int>(ann, KeptReads::Of::FriendsList) != nullptr,
                         kept.Find<int>(bob, KeptReads::Of::FullProfile) != nullptr);
    };
    keep(kept.Now(), bobAsHe);
    kept.DropAfterCommit(bob, KeptReads::Shown, bobWithAnAchievement);
    kept.CommitEnded();
    EXPECT_EQ(keptNow(), std::pair(true, false));
    kept.Drop(bob, KeptReads::Shown, KeptReads::ShownAs{.Profile = 2});
    EXPECT_EQ(keptNow(), std::pair(false, false)) << "a drop that does not tell how a list shows him";

    // Reads that raced the change: the list, which showed him as the change leaves him, is kept; the profile is
    // not. After a drop that told no list's digest, neither is.
    kept.Drop(bob, KeptReads::Shown, bobAsHe);
    KeptReads::Epoch before = kept.Now();
    kept.DropAfterCommit(bob, KeptReads::Shown, bobWithAnAchievement);
    kept.CommitEnded();
    keep(before, bobAsHe);
    EXPECT_EQ(keptNow(), std::pair(true, false));
    kept.Drop(ann, KeptReads::Shown);
    before = kept.Now();
    kept.Drop(bob, KeptReads::Shown, KeptReads::ShownAs{.Profile = 2});
    kept.Drop(bob, KeptReads::Shown, bobWithAnAchievement);
    keep(before, bobWithAnAchievement);
    EXPECT_EQ(keptNow(), std::pair(false, true));
}

// A save of an account tells how the lists of others show it now: the lists that show it so stay, its own list,
// which shows others, stays, and a read that raced the save keeps only what shows the account as the save left it.
TEST(KeptReadsRules, AChangeThatTellsHowAnAccountIsShownLeavesWhatShowsItSoAndNothingElse) {
    KeptReads kept;
    kept.Serve(true);
    const PlayerIDType ann(7);
    const PlayerIDType bob(8);
    const PlayerIDType cat(9);
    constexpr KeptReads::ShownAs kBobAsHe{.Profile = 11, .Listed = 11};
    constexpr KeptReads::ShownAs kBobRenamed{.Profile = 12, .Listed = 12};
    const auto annsList = [&] { return kept.Find<int>(ann, KeptReads::Of::FriendsList) != nullptr; };
    const auto keepAnnsList = [&](KeptReads::Epoch from, KeptReads::ShownAs bobAs) {
        kept.Keep(ann, KeptReads::Of::FriendsList, 1, from, {{bob, bobAs}, {cat}});
    };

    keepAnnsList(kept.Now(), kBobAsHe);
    kept.Keep(bob, KeptReads::Of::FriendsList, 2, kept.Now(), {ann});
    kept.DropAfterCommit(bob, KeptReads::Shown, kBobAsHe);
    kept.CommitEnded();
    EXPECT_TRUE(annsList()) << "a save that left Bob as Ann's list shows him";
    EXPECT_TRUE(kept.Find<int>(bob, KeptReads::Of::FriendsList)) << "Bob's own list shows others";
    kept.Drop(bob, KeptReads::Shown, kBobRenamed);
    EXPECT_FALSE(annsList());
    EXPECT_TRUE(kept.Find<int>(bob, KeptReads::Of::FriendsList));
    // Cat, shown without knowing how, goes with any change of hers; so does a list whose owner's friends changed.
    keepAnnsList(kept.Now(), kBobRenamed);
    kept.Drop(cat, KeptReads::Shown, KeptReads::ShownAs{.Profile = 5, .Listed = 5});
    EXPECT_FALSE(annsList());
    keepAnnsList(kept.Now(), kBobRenamed);
    kept.Drop(ann, KeptReads::Shown);
    EXPECT_FALSE(annsList());

    // Reads that began before changes of Bob: kept only if every change since told him as the read saw him.
    struct Race {
        std::vector<std::optional<KeptReads::ShownAs>> Changes;
        KeptReads::ShownAs Seen;
        bool Kept;
    };
    for (const Race& race :
         {Race{{kBobAsHe}, kBobAsHe, true}, Race{{kBobAsHe}, kBobRenamed, false},
          Race{{kBobAsHe, kBobAsHe}, kBobAsHe, true}, Race{{kBobRenamed, kBobAsHe}, kBobAsHe, false},
          Race{{kBobAsHe, std::nullopt}, kBobAsHe, false}, Race{{std::nullopt, kBobAsHe}, kBobAsHe, false}}) {
        kept.Drop(ann, KeptReads::Shown);
        kept.Drop(bob, KeptReads::Shown, kBobRenamed);
        const KeptReads::Epoch before = kept.Now();
        for (const std::optional<KeptReads::ShownAs> as : race.Changes) {
            kept.DropAfterCommit(bob, KeptReads::Shown, as);
            kept.CommitEnded();
        }
        keepAnnsList(before, race.Seen);
        EXPECT_EQ(annsList(), race.Kept) << race.Changes.size() << " changes, the last told "
                                         << race.Changes.back().value_or(KeptReads::ShownAs{}).Listed.value_or(0)
                                         << ", the read saw " << *race.Seen.Listed;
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

// A store makes the drops of its own commits as each ends, so its own notice of them, heard a moment later, drops
// nothing again: a read kept after the commit, from the rows as they are now, stays kept. The drops of another store
// on the database, in the same process or another, are heard, and so is a notice of another form from its own.
TEST(KeptReadsHeard, AStoresOwnDropsHeardBackLeaveWhatItKeptAfterItsCommit) {
    if (!OnPostgres()) {
        GTEST_SKIP() << "processes tell one another only on PostgreSQL";
    }
    const TempDir data;
    const std::string database = TestStore(data.Path() / "quorvel.db").Database;
    server::Store own(server::StoreLocation::Postgres(database));
    server::Store other(server::StoreLocation::Postgres(database));
    KeptReads& kept = own.Kept();
    kept.Serve(true);
    kept.Trust(false);
    server::SocketHub hub(std::chrono::seconds(60), 32);
    server::PushRelay relay(database, hub, nullptr, {}, &kept);
    ASSERT_TRUE(relay.WaitUntilListening(std::chrono::seconds(10)));
    // The database hands the notices on in the order of their commits: once the other store's drop of a commit
    // after everything so far is heard, so is every notice before it.
    const auto heardAllSoFar = [&] {
        const PlayerIDType marker(999'999);
        kept.Keep<int>(marker, KeptReads::Of::UnreadMail, 1, kept.Now());
        if (!kept.Find<int>(marker, KeptReads::Of::UnreadMail)) {
            return false;
        }
        other.Write([&](server::Transaction& db) { db.DropKept(marker, KeptReads::Mail); });
        return WaitUntil([&] { return !kept.Find<int>(marker, KeptReads::Of::UnreadMail); });
    };
    const PlayerIDType ann(7);

    // The backend that hears for the relay is held still from before the commit until after the read, as a busy
    // machine may hold the relay's thread, so that the notice reaches the relay after the read was kept.
    const std::int64_t hearing = other.Read([](server::Transaction& db) {
        return db
            .Integer("SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND query LIKE 'LISTEN %'")
            .value();
    });
    struct HeldStill {
        pid_t Backend;
        ~HeldStill() { kill(Backend, SIGCONT); }
    };
    if (kill(static_cast<pid_t>(hearing), SIGSTOP) != 0) {
        GTEST_SKIP() << "the database's server runs where this test cannot hold its backends still";
    }
    const HeldStill held{static_cast<pid_t>(hearing)};
    // A read that began before the commit, and so may have read the rows before it, is done only after it.
    const KeptReads::Epoch beforeTheCommit = kept.Now();
    own.Write([&](server::Transaction& db) { db.DropKept(ann, KeptReads::Everything); });
    kept.KeepSignIn("ann", SignInOf(7), kept.Now());
    kept.Keep<int>(ann, KeptReads::Of::FullProfile, 1, kept.Now());
    kept.Keep<int>(ann, KeptReads::Of::UnreadMail, 1, beforeTheCommit);
    kill(static_cast<pid_t>(hearing), SIGCONT);
    ASSERT_TRUE(heardAllSoFar());
    EXPECT_TRUE(kept.FindSignIn("ann")) << "the store's own notice dropped what was read after its commit";
    EXPECT_TRUE(kept.Find<int>(ann, KeptReads::Of::FullProfile));
    EXPECT_FALSE(kept.Find<int>(ann, KeptReads::Of::UnreadMail)) << "a read of the rows before the commit was kept";

    other.Write([&](server::Transaction& db) { db.DropKept(ann, KeptReads::SignIns); });
    EXPECT_TRUE(WaitUntil([&] { return !kept.FindSignIn("ann"); })) << "another store's drop was heard";

    kept.KeepSignIn("ann", SignInOf(7), kept.Now());
    kept.Keep<int>(PlayerIDType(8), KeptReads::Of::UnreadMail, 1, kept.Now());
    ASSERT_TRUE(kept.FindSignIn("ann"));
    own.Write([&](server::Transaction& db) {
        db.Integer("SELECT COUNT(pg_notify('quorvel_pushes_' || md5(current_schema()), ?))",
                   {std::string("- 0 k 7 of a later build\n")});
    });
    EXPECT_TRUE(WaitUntil([&] { return !kept.FindSignIn("ann") && kept.ValuesKept() == 0; }))
        << "a notice of another form from the store's own connection drops everything";
}

// A connection of the store's that is lost may have sent a commit that the database ends after the store gave it
// up, unseen by the store: from the moment it is found lost, its notices are heard as another's.
TEST(KeptReadsHeard, AStoreHearsTheNoticesOfItsOwnConnectionOnceItIsLost) {
    if (!OnPostgres()) {
        GTEST_SKIP() << "processes tell one another only on PostgreSQL";
    }
    const TempDir data;
    const std::string database = TestStore(data.Path() / "quorvel.db").Database;
    server::Store own(server::StoreLocation::Postgres(database));
    server::Store other(server::StoreLocation::Postgres(database));
    const auto backend = [](server::Transaction& db) { return db.Integer("SELECT pg_backend_pid()").value(); };
    const int writer = static_cast<int>(own.Write(backend));
    const int reader = static_cast<int>(own.Read(backend));
    EXPECT_TRUE(own.Kept().DropsItselfFor(writer));
    EXPECT_TRUE(own.Kept().DropsItselfFor(reader));
    EXPECT_FALSE(other.Kept().DropsItselfFor(writer)) << "each store names its own connections alone";

    other.Write([&](server::Transaction& db) {
        db.Integer("SELECT COUNT(pg_terminate_backend(CAST(? AS INTEGER)))", {std::int64_t{writer}});
    });
    ASSERT_TRUE(WaitUntil([&] {
        return other.Read([&](server::Transaction& db) {
            return db.Integer("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?", {std::int64_t{writer}}).value() ==
                   0;
        });
    }));
    try {
        own.Write([](server::Transaction& db) { db.Integer("SELECT 1"); });
    } catch (const std::exception&) {
        // The write that finds the connection lost may fail; what counts is what the store names after it.
    }
    EXPECT_FALSE(own.Kept().DropsItselfFor(writer));
    EXPECT_TRUE(own.Kept().DropsItselfFor(static_cast<int>(own.Write(backend))));
}

class KeptReadsOfAServer : public ServerTest {
protected:
    /// A read that any signed-in player may make: nothing when it was answered, else the error.
    std::optional<ErrorTypes> Read(const Auth& auth) {
        const auto reply = Client->Ask(Message::GetFriendsAsync, auth);
        return reply.Error ? std::optional(reply.Error->ErrorType) : std::nullopt;
    }
    /// A write that any signed-in player may make, which signs in from what is kept as a read does.
    std::optional<ErrorTypes> Write(const Auth& auth) {
        const auto reply = Client->Ask(Message::ChangeTimezoneAsync, auth, 60);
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
    EXPECT_EQ(Write(ann.Login()), ErrorTypes::YouAreSuspended);
    EXPECT_EQ(Read(ann.Login()), ErrorTypes::YouAreSuspended);
    suspend(DateTime::MinValue);
    EXPECT_EQ(Read(ann.Login()), std::nullopt);
    EXPECT_EQ(Write(ann.Login()), std::nullopt);

    // One device signs out, then the other everywhere: the writes that come next sign in no more than the reads.
    ASSERT_FALSE(Client->Ask(Message::SignOutAsync, ann.Login(), false).Error);
    EXPECT_EQ(Write(ann.Login()), ErrorTypes::AuthFailed);
    EXPECT_EQ(Read(ann.Login()), ErrorTypes::AuthFailed);
    EXPECT_EQ(Read(phone), std::nullopt);
    const Auth laptop = OtherDevice(ann);
    ASSERT_EQ(Read(laptop), std::nullopt);
    ASSERT_FALSE(Client->Ask(Message::SignOutAsync, phone, true).Error);
    EXPECT_EQ(Write(laptop), ErrorTypes::AuthFailed);
    EXPECT_EQ(Read(phone), ErrorTypes::AuthFailed);
    EXPECT_EQ(Read(laptop), ErrorTypes::AuthFailed);

    // A ban by the operator's program beside the server, which shares its file or its database, of a sign-in that
    // a read has just kept: a write is refused as a read is.
    const Auth tablet = OtherDevice(ann);
    ASSERT_EQ(Read(tablet), std::nullopt);
    server::Store operatorStore = Beside();
    operatorStore.Write([&](server::Transaction& db) { server::KeepSuspensionEnd(db, ann.ID, DateTime::MaxValue); });
    if (OnPostgres()) {
        // Told as the operator's commit reaches the server's hearing connection.
        EXPECT_TRUE(WaitUntil([&] { return Write(tablet) == ErrorTypes::YouAreSuspended; }));
    } else {
        EXPECT_EQ(Write(tablet), ErrorTypes::YouAreSuspended);
    }
    EXPECT_EQ(Read(tablet), ErrorTypes::YouAreSuspended);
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

// Whether a toast waits is asked with every game's latest turn, and kept while none does: a toast written, by the
// server, by the operator's program beside it or through another process of the database, shows at the next request
// there, and once it is seen, none shows again.
TEST_F(KeptReadsOfAServer, AToastShowsAtTheNextRequestOnEveryProcessOnceWrittenAndNoneOnceItIsSeen) {
    const Account bob = MakeAccount("bob@example.org", "Bob");
    const auto waiting = [&](PostClient& client) {
        const std::optional<Toasts> toasts =
            client.Ask(Message::GetMyGamesAsync, bob.Login(), MyGamesFilters(), false, 0, false, false)
                .Require()
                .Toasts;
        return toasts ? toasts->UnseenToasts.size() : 0U;
    };
    const auto give = [&](server::Store& store, int level) {
        store.Write([&](server::Transaction& db) {
            server::AddToast(db, bob.ID, std::nullopt, ToastDataLevelUp{.NewLevel = level});
        });
    };
    const auto seeAll = [&] {
        std::vector<std::int64_t> seen;
        const auto games =
            Client->Ask(Message::GetMyGamesAsync, bob.Login(), MyGamesFilters(), false, 0, false, false).Require();
        for (const Toast& toast : games.Toasts.value().UnseenToasts) {
            seen.push_back(toast.ID);
        }
        ASSERT_FALSE(Client->Ask(Message::AcknowledgeToastAsync, bob.Login(), seen).Error);
    };
    ASSERT_EQ(waiting(*Client), 0U);
    ASSERT_EQ(waiting(*Client), 0U);
    give(Core().Db, 2);
    EXPECT_EQ(waiting(*Client), 1U);
    seeAll();
    EXPECT_EQ(waiting(*Client), 0U);
    EXPECT_EQ(waiting(*Client), 0U);

    server::Store operatorStore = Beside();
    give(operatorStore, 3);
    if (OnPostgres()) {
        EXPECT_TRUE(WaitUntil([&] { return waiting(*Client) == 1U; }));
    } else {
        EXPECT_EQ(waiting(*Client), 1U);
    }
    seeAll();
    ASSERT_EQ(waiting(*Client), 0U);
    if (!OnPostgres()) {
        return;
    }
    ServerProcess other(Data.Path(), {"--no-rate-limits"});
    PostClient toOther(other.Port());
    ASSERT_EQ(waiting(toOther), 0U);
    ASSERT_EQ(waiting(toOther), 0U);
    give(Core().Db, 4);
    EXPECT_TRUE(WaitUntil([&] { return waiting(toOther) == 1U; })) << "the other process kept that none waits";
    seeAll();
    EXPECT_TRUE(WaitUntil([&] { return waiting(toOther) == 0U; })) << "the other process kept the toast";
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

// Each field that a friends list shows of a player it lists, changed by a save of the player's account: by the
// server, and by a program beside it on the same file or database, whose change reaches the server as its commit
// does, and on PostgreSQL another server process that keeps the list too. A save that shows the player as before,
// such as a change of time zone, leaves the list kept.
TEST_F(KeptReadsOfAServer, ASaveLeavesTheListsThatShowItsAccountAsBeforeAndEveryShownChangeShowsAtTheNextRead) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    ASSERT_FALSE(Client->Ask(Message::AddToInviteListAsync, ann.Login(), bob.ID).Error);
    KeptReadsSecondProcess second(Data.Path(), OnPostgres());
    std::optional<PostClient>& toOther = second.Client;
    // Ann's list as a reader sees it: what it shows of Bob, less what other tables than his account hold.
    const auto shownOn = [&](PostClient& client) -> std::optional<Bytes> {
        std::vector<PlayerInfo> players = client.Ask(Message::GetFriendsAsync, ann.Login()).Require().Players;
        if (players.empty()) {
            return std::nullopt;
        }
        PlayerInfo& shown = players.at(0);
        shown.ClanOpt.reset();
        shown.LastSeen.reset();
        shown.TimesPlayedWithYou = 0;
        return SerializeBinaryHelper(shown);
    };
    const auto keptOnServer = [&] {
        return Core().Db.Kept().Find<server::KeptFriends>(ann.ID, KeptReads::Of::FriendsList) != nullptr;
    };
    ASSERT_TRUE(shownOn(*Client));
    ASSERT_EQ(Read(bob.Login()), std::nullopt);
    ASSERT_TRUE(keptOnServer()) << "the list is kept, or nothing here tests keeping";
    ASSERT_FALSE(Client->Ask(Message::ChangeTimezoneAsync, bob.Login(), 120).Error);
    EXPECT_TRUE(keptOnServer()) << "a change of time zone changes nothing that the list shows";

    server::Store beside = Beside();
    using Change = std::function<void(server::Accounts&, server::Account&)>;
    int round = 0;
    const std::vector<std::pair<std::string_view, Change>> changes{
        {"name", [&](server::Accounts& accounts,
                     server::Account& account) { accounts.Rename(account, fmt::format("Bob{}", round)); }},
        {"level", [](server::Accounts&, server::Account& account) { ++account.Player.Level; }},
        {"colour", [&](server::Accounts&,
                       server::Account& account) { account.Player.DefaultColor = GameColor::FromIndex(round); }},
        {"tag", [](server::Accounts&, server::Account& account) { account.Player.NameTag += 100; }},
        {"profile token", [](server::Accounts&, server::Account& account) { ++account.Player.ProfileToken; }},
        {"vacation",
         [&](server::Accounts&, server::Account& account) {
             account.Player.OnVacationUntil = TimeZk::UtcNow() + TimeSpan::FromDays(1 + round);
         }},
        {"reserved", [](server::Accounts&, server::Account& account) { account.Player.Reserved ^= true; }},
        {"signed up", [](server::Accounts&, server::Account& account) { account.Player.Silent ^= true; }},
        {"deleted", [](server::Accounts&, server::Account& account) { account.Deleted ^= true; }}};
    for (const auto& [what, change] : changes) {
        for (const bool byTheServer : {true, false}) {
            ++round;
            SCOPED_TRACE(fmt::format("{} changed by {}", what, byTheServer ? "the server" : "a program beside it"));
            ASSERT_TRUE(shownOn(*Client));
            ASSERT_TRUE(keptOnServer());
            if (toOther) {
                ASSERT_TRUE(shownOn(*toOther));
            }
            std::optional<Bytes> expected;
            (byTheServer ? Core().Db : beside).Write([&](server::Transaction& db) {
                server::Accounts accounts(db);
                server::Account account = accounts.Get(bob.ID);
                change(accounts, account);
                accounts.Save(account);
                // As stored, which keeps a date to its whole milliseconds.
                if (const server::Account saved = accounts.Get(bob.ID); !saved.Deleted) {
                    expected = SerializeBinaryHelper(server::InfoOf(saved));
                }
            });
            EXPECT_TRUE(WaitUntil([&] { return shownOn(*Client) == expected; }));
            if (toOther) {
                EXPECT_TRUE(WaitUntil([&] { return shownOn(*toOther) == expected; }));
            }
            if (!expected) {
                // Nor does what signed him in.
                EXPECT_TRUE(WaitUntil([&] { return Read(bob.Login()).has_value(); }));
                // Back, so that the next change has a list to show it in.
                beside.Write([&](server::Transaction& db) {
                    server::Accounts accounts(db);
                    server::Account account = accounts.Get(bob.ID);
                    account.Deleted = false;
                    accounts.Save(account);
                });
                ASSERT_TRUE(WaitUntil([&] { return shownOn(*Client).has_value(); }));
            }
        }
    }
}

// A save that changes what only a profile shows of a player (her points of the last 30 days) leaves the friends
// lists that show her, here and on another process of a PostgreSQL database, and shows on her profile at once on
// both, whether the server or a program beside it saved it.
TEST_F(KeptReadsOfAServer, AChangeThatOnlyAProfileShowsLeavesTheListsThatShowThePlayerAndShowsOnHerProfile) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    ASSERT_FALSE(Client->Ask(Message::AddToInviteListAsync, ann.Login(), bob.ID).Error);
    KeptReadsSecondProcess second(Data.Path(), OnPostgres());
    std::optional<PostClient>& toOther = second.Client;
    const auto pointsOn = [&](PostClient& client) {
        return client.Ask(Message::GetFullProfileAsync, Auth(), bob.ID).Require().PointsInLast30Days;
    };
    const auto listedOn = [&](PostClient& client) {
        return client.Ask(Message::GetFriendsAsync, ann.Login()).Require().Players.size();
    };
    const auto listKept = [&] {
        return Core().Db.Kept().Find<server::KeptFriends>(ann.ID, KeptReads::Of::FriendsList) != nullptr;
    };
    server::Store beside = Beside();
    int points = 0;
    for (server::Store* store : {&Core().Db, &beside}) {
        SCOPED_TRACE(store == &beside ? "saved by a program beside the server" : "saved by the server");
        ASSERT_EQ(listedOn(*Client), 1U);
        ASSERT_EQ(pointsOn(*Client), points);
        if (toOther) {
            ASSERT_EQ(listedOn(*toOther), 1U);
            ASSERT_EQ(pointsOn(*toOther), points);
        }
        ASSERT_TRUE(listKept()) << "the list is kept, or nothing here tests keeping";
        points += 40;
        store->Write([&](server::Transaction& db) {
            server::Accounts accounts(db);
            server::Account account = accounts.Get(bob.ID);
            account.Player.PointsInLast30Days = points;
            accounts.Save(account);
        });
        EXPECT_TRUE(WaitUntil([&] { return pointsOn(*Client) == points; }));
        if (toOther) {
            EXPECT_TRUE(WaitUntil([&] { return pointsOn(*toOther) == points; }));
        }
        if (store == &Core().Db) {
            EXPECT_TRUE(listKept()) << "the list shows nothing that changed";
        }
    }
}

class KeptProfiles : public GamesTest {
protected:
    FullProfileData ProfileOf(const Account& who, const Account& reader) {
        return Client->Ask(Message::GetFullProfileAsync, reader.Login(), who.ID).Require();
    }
    bool Kept(const Account& who) { return Core().Db.Kept().Find<void>(who.ID, KeptReads::Of::FullProfile) != nullptr; }
    void Save(server::Store& store, const Account& who, const std::function<void(server::Account&)>& change) {
        store.Write([&](server::Transaction& db) {
            server::Accounts accounts(db);
            server::Account account = accounts.Get(who.ID);
            change(account);
            accounts.Save(account);
        });
    }
    void Save(const Account& who, const std::function<void(server::Account&)>& change) { Save(Core().Db, who, change); }
};

// The achievements are kept with the profile, and a birthday that passes while it is kept shows at the next read.
TEST_F(KeptProfiles, ABirthdayThatPassesWhileTheProfileIsKeptShowsAtTheNextRead) {
    ManualClock clock(TimeZk::UtcNow());
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const TimeSpan year = TimeSpan::FromTicks(server::kTicksPerAccountYear);
    Save(ann, [&](server::Account& account) {
        account.Player.Created = TimeZk::UtcNow() - year + TimeSpan::FromMinutes(1);
    });
    const auto hasBirthday = [](const FullProfileData& profile) {
        return std::ranges::count(profile.AchievementsUnlocked, AchievementEnum::OneYearOld) == 1;
    };
    const FullProfileData before = ProfileOf(ann, ann);
    ASSERT_TRUE(Kept(ann)) << "the profile is kept, or nothing here tests keeping";
    EXPECT_FALSE(hasBirthday(before));
    EXPECT_FALSE(hasBirthday(ProfileOf(ann, ann)));
    clock.Advance(TimeSpan::FromMinutes(2));
    const FullProfileData after = ProfileOf(ann, ann);
    EXPECT_TRUE(hasBirthday(after));
    EXPECT_GT(after.AchievementsPercentage, before.AchievementsPercentage);
    EXPECT_TRUE(Kept(ann));
}

// Each kind of writer of what a full profile shows: a read keeps it, the write, and the next read shows the write.
TEST_F(KeptProfiles, EveryKindOfWriterOfWhatAProfileShowsShowsAtTheNextRead) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    ProfileOf(ann, ann);
    ASSERT_TRUE(Kept(ann)) << "the profile is kept, or nothing here tests keeping";
    ASSERT_FALSE(Client->Ask(Message::ChangeTimezoneAsync, ann.Login(), 90).Error);
    EXPECT_TRUE(Kept(ann)) << "a change of time zone changes nothing that the profile shows";

    // Her account, saved.
    Save(ann, [](server::Account& account) { account.Player.Level = 7; });
    EXPECT_EQ(ProfileOf(ann, ann).Level, 7);
    // Its texts, in their own table.
    ASSERT_FALSE(Client
                     ->Ask(Message::StoreProfileDataAsync, ann.Login(), std::optional<std::string>("Hello"),
                           std::optional<std::string>(), std::optional<std::string>(), false, false)
                     .Error);
    EXPECT_EQ(ProfileOf(ann, ann).Bio, "Hello");
    // A game begun, from the games' own writer: invited to, then accepted.
    const FullProfileData idle = ProfileOf(ann, ann);
    ASSERT_TRUE(Kept(ann));
    const GameIDType game = Create(bob, {InviteOf(bob), InviteOf(ann)});
    ASSERT_EQ(ProfileOf(ann, ann).NumberOfGamesInMD, idle.NumberOfGamesInMD) << "an invitation is no game in progress";
    ASSERT_TRUE(Kept(ann));
    // The creator's seat is the same before and after the game begins: only the game's own state tells him.
    const FullProfileData waiting = ProfileOf(bob, bob);
    ASSERT_TRUE(Kept(bob));
    Accept(ann, game);
    ASSERT_EQ(StateOf(ann, game), GameState::Playing);
    const FullProfileData playing = ProfileOf(ann, ann);
    EXPECT_EQ(playing.NumberOfGamesInMD + playing.NumberOfGamesInRT,
              idle.NumberOfGamesInMD + idle.NumberOfGamesInRT + 1);
    const FullProfileData begun = ProfileOf(bob, bob);
    EXPECT_EQ(begun.NumberOfGamesInMD + begun.NumberOfGamesInRT,
              waiting.NumberOfGamesInMD + waiting.NumberOfGamesInRT + 1);
    // A row of any other table that profiles show, written by a statement of its own.
    ASSERT_TRUE(Kept(ann));
    Core().Db.Write([&](server::Transaction& db) {
        db.Execute("INSERT INTO past_names (account, name, abandoned) VALUES (?, ?, ?)",
                   {server::Id(ann.ID), std::string("Annie"), TimeZk::UtcNow().Ticks()});
    });
    ASSERT_EQ(ProfileOf(ann, ann).PastNames.size(), 1U);
    // The player who invited her, renamed.
    Save(ann, [&](server::Account& account) { account.Player.InvitedBy = bob.ID; });
    EXPECT_EQ(ProfileOf(ann, ann).InvitedByName, "Bob");
    ASSERT_TRUE(Kept(ann));
    Core().Db.Write([&](server::Transaction& db) {
        server::Accounts accounts(db);
        server::Account account = accounts.Get(bob.ID);
        accounts.Rename(account, "Robert");
        accounts.Save(account);
    });
    EXPECT_EQ(ProfileOf(ann, ann).InvitedByName, "Robert");
    // What depends on who reads it, as that reader's lists are now.
    const Account cat = MakeAccount("cat@example.org", "Cat");
    EXPECT_EQ(ProfileOf(ann, cat).IsOnInviteList, false);
    ASSERT_FALSE(Client->Ask(Message::AddToInviteListAsync, cat.Login(), ann.ID).Error);
    EXPECT_EQ(ProfileOf(ann, cat).IsOnInviteList, true);
    EXPECT_EQ(ProfileOf(ann, ann).IsOnInviteList, std::nullopt);
}

// A save that changes only what the profile shows of the record, such as points or an achievement, keeps the
// profile made from the record saved, with no read; a write undone after its save keeps nothing of it, and a save
// beside a write of another table that the profile shows leaves it to be read afresh. Another process on PostgreSQL
// reads it afresh as the commit's notice reaches it.
TEST_F(KeptProfiles, ASaveOfWhatOnlyItShowsOfTheRecordKeepsTheProfileMadeFromTheRecordSaved) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    KeptReadsSecondProcess second(Data.Path(), OnPostgres());
    std::optional<PostClient>& toOther = second.Client;
    const auto profileOn = [&](PostClient& client) {
        return client.Ask(Message::GetFullProfileAsync, Auth(), ann.ID).Require();
    };
    ASSERT_EQ(profileOn(*Client).PointsInLast30Days, 0);
    ASSERT_TRUE(Kept(ann));
    if (toOther) {
        ASSERT_EQ(profileOn(*toOther).PointsInLast30Days, 0);
    }
    Save(ann, [](server::Account& account) { account.Player.PointsInLast30Days = 40; });
    EXPECT_TRUE(Kept(ann)) << "made from the record saved";
    EXPECT_EQ(profileOn(*Client).PointsInLast30Days, 40);
    if (toOther) {
        EXPECT_TRUE(WaitUntil([&] { return profileOn(*toOther).PointsInLast30Days == 40; }));
    }
    Save(ann,
         [](server::Account& account) { account.Player.Achievements.Enable(AchievementEnum::PlayedFromTwoPlatforms); });
    EXPECT_TRUE(Kept(ann));
    const std::vector<AchievementEnum> earned = profileOn(*Client).AchievementsUnlocked;
    EXPECT_NE(std::ranges::find(earned, AchievementEnum::PlayedFromTwoPlatforms), earned.end());

    EXPECT_ANY_THROW(Core().Db.Write([&](server::Transaction& db) {
        server::Accounts accounts(db);
        server::Account account = accounts.Get(ann.ID);
        account.Player.PointsInLast30Days = 80;
        accounts.Save(account);
        throw std::runtime_error("undone");
    }));
    EXPECT_EQ(profileOn(*Client).PointsInLast30Days, 40) << "a write undone keeps nothing of its save";
    Core().Db.Write([&](server::Transaction& db) {
        server::Accounts accounts(db);
        server::Account account = accounts.Get(ann.ID);
        account.Player.PointsInLast30Days = 90;
        accounts.Save(account);
        db.Execute("INSERT INTO past_names (account, name, abandoned) VALUES (?, ?, ?)",
                   {server::Id(ann.ID), std::string("Annie"), TimeZk::UtcNow().Ticks()});
    });
    EXPECT_FALSE(Kept(ann)) << "a write of another table that it shows drops it";
    const FullProfileData both = profileOn(*Client);
    EXPECT_EQ(both.PointsInLast30Days, 90);
    EXPECT_EQ(both.PastNames.size(), 1U);
    if (toOther) {
        EXPECT_TRUE(WaitUntil([&] {
            const FullProfileData there = profileOn(*toOther);
            return there.PointsInLast30Days == 90 && there.PastNames.size() == 1U;
        }));
    }
}

// A suspension is kept in the player's record, which the profile shows, and beside it in the column that signs her
// in; the operator's suspension and its lift show on her kept profile at once, from the server's store and from a
// program beside it.
TEST_F(KeptProfiles, ASuspensionAndItsLiftShowOnTheProfileAtOnce) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const auto suspendedUntil = [&] {
        return Client->Ask(Message::GetFullProfileAsync, Auth(), ann.ID).Require().SuspendedUntil;
    };
    server::Store beside(TestStore(Data.Path() / "quorvel.db"));
    for (server::Store* store : {&Core().Db, &beside}) {
        SCOPED_TRACE(store == &beside ? "by a program beside the server" : "by the server's store");
        ASSERT_FALSE(suspendedUntil() > TimeZk::Now());
        ASSERT_TRUE(Kept(ann)) << "the profile is kept, or nothing here tests keeping";
        const DateTime before = TimeZk::Now();
        server::Suspend(*store, "ann@example.org", 3, "Spamming the chat");
        EXPECT_TRUE(WaitUntil([&] { return suspendedUntil() > before + TimeSpan::FromDays(2); }));
        // Read once more: the read that first sees a program's change keeps nothing.
        suspendedUntil();
        ASSERT_TRUE(Kept(ann));
        server::LiftSuspension(*store, "ann@example.org");
        EXPECT_TRUE(WaitUntil([&] { return !(suspendedUntil() > TimeZk::Now()); }));
    }
}

/// The tables that statements read: each name after FROM or JOIN, less the names that a WITH clause gives.
std::set<std::string> TablesRead(const std::vector<std::string>& statements) {
    const auto isNameLetter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    const auto namesAfter = [&](std::string_view sql, std::string_view word) {
        std::vector<std::string> names;
        for (std::size_t at = sql.find(word); at != std::string_view::npos; at = sql.find(word, at + 1)) {
            if (at > 0 && isNameLetter(sql[at - 1])) {
                continue;
            }
            std::size_t from = at + word.size();
            std::size_t to = from;
            while (to < sql.size() && isNameLetter(sql[to])) {
                ++to;
            }
            if (to > from) {
                names.emplace_back(sql.substr(from, to - from));
            }
        }
        return names;
    };
    std::set<std::string> tables;
    for (const std::string& sql : statements) {
        std::set<std::string> named;
        for (const std::string_view with : {"WITH ", ", "}) {
            for (const std::string& name : namesAfter(sql, with)) {
                if (sql.find(name + " AS (") != std::string::npos) {
                    named.insert(name);
                }
            }
        }
        for (const std::string_view word : {"FROM ", "JOIN "}) {
            for (const std::string& table : namesAfter(sql, word)) {
                if (!named.contains(table)) {
                    tables.insert(table);
                }
            }
        }
    }
    return tables;
}

// What a kept profile shows comes from tables that either drop every profile at any write
// (`KeptReads::WritesWhatProfilesShow`) or whose writers drop the profiles that they change themselves. A profile
// that reads a table of neither kind would stay kept through a change of it: this fails for any such table.
TEST_F(KeptProfiles, EveryTableThatAProfileReadsDropsItWhenWritten) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    // Her inviter, a game in progress and a past name, so that the profile reads what shows them.
    Save(ann, [&](server::Account& account) { account.Player.InvitedBy = bob.ID; });
    Accept(ann, Create(bob, {InviteOf(bob), InviteOf(ann)}));
    Core().Db.Write([&](server::Transaction& db) {
        db.Execute("INSERT INTO past_names (account, name, abandoned) VALUES (?, ?, ?)",
                   {server::Id(ann.ID), std::string("Annie"), TimeZk::UtcNow().Ticks()});
    });
    Core().Db.Kept().DropAll();
    std::vector<std::string> statements;
    server::Transaction::SeeStatements([&](std::string_view sql) { statements.emplace_back(sql); });
    // Read by a guest, so that only the profile's own statements run: no sign-in and no mail.
    const FullProfileData profile = Client->Ask(Message::GetFullProfileAsync, Auth(), ann.ID).Require();
    server::Transaction::SeeStatements(nullptr);
    ASSERT_EQ(profile.InvitedByName, "Bob");
    ASSERT_TRUE(Kept(ann)) << "the profile is kept, or what it read would not matter";

    // Each dropped by its writers: the accounts by every save and sign-in change of the player or her inviter
    // (`Accounts::Save`, `Transaction::DropKept`), the tokens by a change of her sign-ins, the games and their
    // members by the games' one writer (`GameRows::Put`, `GameRows::Delete`), and on SQLite the count of another
    // program's changes, whose growth drops everything.
    const std::set<std::string> droppedByTheirWriters{"accounts", "login_tokens", "games", "game_members",
                                                      "outside_changes"};
    const std::set<std::string> read = TablesRead(statements);
    ASSERT_TRUE(read.contains("profiles") && read.contains("accounts")) << fmt::format("{}", fmt::join(read, ", "));
    for (const std::string& table : read) {
        EXPECT_TRUE(KeptReads::WritesWhatProfilesShow(fmt::format("UPDATE {} SET x = 1", table)) ||
                    droppedByTheirWriters.contains(table))
            << table << " is read by a profile and drops no kept profile when it is written";
    }
}

// On PostgreSQL, another server process keeps the profile too and sees each change as its commit reaches it; a
// program beside the server, on either store, changes what the server shows at its next read.
TEST_F(KeptProfiles, AChangeByAnotherProgramOrProcessShowsThere) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    KeptReadsSecondProcess second(Data.Path(), OnPostgres());
    std::optional<PostClient>& toOther = second.Client;
    const auto levelOn = [&](PostClient& client) {
        return client.Ask(Message::GetFullProfileAsync, ann.Login(), ann.ID).Require().Level;
    };
    ASSERT_EQ(levelOn(*Client), 1);
    ASSERT_TRUE(Kept(ann));
    if (toOther) {
        ASSERT_EQ(levelOn(*toOther), 1);
    }
    Save(ann, [](server::Account& account) { account.Player.Level = 3; });
    if (toOther) {
        EXPECT_TRUE(WaitUntil([&] { return levelOn(*toOther) == 3; }));
    }
    server::Store beside(TestStore(Data.Path() / "quorvel.db"));
    ASSERT_EQ(levelOn(*Client), 3);
    ASSERT_TRUE(Kept(ann));
    Save(beside, ann, [](server::Account& account) { account.Player.Level = 4; });
    EXPECT_TRUE(WaitUntil([&] { return levelOn(*Client) == 4; }));
    beside.Write([&](server::Transaction& db) {
        db.Execute("INSERT INTO past_names (account, name, abandoned) VALUES (?, ?, ?)",
                   {server::Id(ann.ID), std::string("Annie"), TimeZk::UtcNow().Ticks()});
    });
    EXPECT_TRUE(WaitUntil([&] {
        return Client->Ask(Message::GetFullProfileAsync, ann.Login(), ann.ID).Require().PastNames.size() == 1U;
    }));
    if (toOther) {
        EXPECT_TRUE(WaitUntil([&] {
            return toOther->Ask(Message::GetFullProfileAsync, ann.Login(), ann.ID).Require().PastNames.size() == 1U;
        }));
    }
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

// A save that leaves everything that the processes keep of an account as it stood, such as a change of time zone,
// tells the other processes of the database nothing, while one that changes what shows the account reaches the lists
// and the profile that another process keeps. A process of the test's own hears the drops that the commits send.
TEST_F(KeptReadsOfAServer, ASaveThatLeavesWhatShowsTheAccountTellsTheOtherProcessesNothing) {
    if (!OnPostgres()) {
        GTEST_SKIP() << "processes tell one another only on PostgreSQL";
    }
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    ASSERT_FALSE(Client->Ask(Message::AddToInviteListAsync, ann.Login(), bob.ID).Error);
    ServerProcess other(Data.Path(), {"--no-rate-limits"});
    PostClient toOther(other.Port());
    server::SocketHub hub(std::chrono::seconds(60), 32);
    KeptReads heard;
    heard.Serve(true);
    heard.Trust(false);
    server::PushRelay relay(TestStore(Data.Path() / "quorvel.db").Database, hub, nullptr, {}, &heard);
    ASSERT_TRUE(relay.WaitUntilListening(std::chrono::seconds(10)));

    // A value that shows Bob without knowing how, which any drop of what shows him takes with it.
    const auto keepShowingBob = [&] {
        heard.Keep<int>(ann.ID, KeptReads::Of::FriendsList, 1, heard.Now(), {KeptReads::Showing(bob.ID)});
        return heard.Find<int>(ann.ID, KeptReads::Of::FriendsList) != nullptr;
    };
    // Once a drop that this process commits after everything so far is heard, so is every drop before it.
    const auto heardAllSoFar = [&] {
        const PlayerIDType marker(999'999);
        heard.Keep<int>(marker, KeptReads::Of::UnreadMail, 1, heard.Now());
        if (!heard.Find<int>(marker, KeptReads::Of::UnreadMail)) {
            return false;
        }
        Core().Db.Write([&](server::Transaction& db) { db.DropKept(marker, KeptReads::Mail); });
        return WaitUntil([&] { return !heard.Find<int>(marker, KeptReads::Of::UnreadMail); });
    };
    const auto bobOnAnnsListOn = [&](PostClient& client) {
        const std::vector<PlayerInfo> players = client.Ask(Message::GetFriendsAsync, ann.Login()).Require().Players;
        return players.size() == 1U ? players.at(0).Color : std::nullopt;
    };
    const auto bobsTaglineOn = [&](PostClient& client) {
        return client.Ask(Message::GetFullProfileAsync, ann.Login(), bob.ID).Require().Tagline;
    };
    // Read on the other process, which keeps them.
    const std::optional<GameColor> colourBefore = bobOnAnnsListOn(toOther);
    ASSERT_TRUE(colourBefore);
    ASSERT_EQ(bobsTaglineOn(toOther), std::nullopt);

    ASSERT_TRUE(keepShowingBob());
    ASSERT_FALSE(Client->Ask(Message::ChangeTimezoneAsync, bob.Login(), 120).Error);
    ASSERT_FALSE(Client->Ask(Message::ChangeReceiveCardDialogAsync, bob.Login(), false).Error);
    ASSERT_TRUE(heardAllSoFar());
    EXPECT_TRUE(heard.Find<int>(ann.ID, KeptReads::Of::FriendsList)) << "a setting that nothing shows was told";
    EXPECT_EQ(bobOnAnnsListOn(toOther), colourBefore);

    const GameColor colour{colourBefore->Index == 5 ? 6 : 5};
    ASSERT_FALSE(Client->Ask(Message::ChangeDefaultColorAsync, bob.Login(), colour, std::optional<GameColor>()).Error);
    EXPECT_TRUE(WaitUntil([&] { return !heard.Find<int>(ann.ID, KeptReads::Of::FriendsList); }))
        << "a change of what shows Bob was told";
    EXPECT_TRUE(WaitUntil([&] { return bobOnAnnsListOn(toOther) == colour; }));

    ASSERT_FALSE(Client
                     ->Ask(Message::StoreProfileDataAsync, bob.Login(), std::optional<std::string>(),
                           std::optional<std::string>("Always attacking"), std::optional<std::string>(), false, false)
                     .Error);
    EXPECT_TRUE(WaitUntil([&] { return bobsTaglineOn(toOther) == "Always attacking"; }));
}

// The minute's write of when players were last seen keeps the lists and profiles that show them, which show the new
// sight at once, here and on another process of the database, and never a sight older than the one written.
TEST_F(KeptProfiles, ASightWrittenShowsAtOnceOnTheListsAndProfilesThatShowThePlayerWhichStayKept) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    ASSERT_FALSE(Client->Ask(Message::AddToInviteListAsync, bob.Login(), ann.ID).Error);
    KeptReadsSecondProcess second(Data.Path(), OnPostgres());
    std::optional<PostClient>& toOther = second.Client;
    // Ann was last seen three hours ago, as her last sign-in tells.
    const std::int64_t threeHours = TimeSpan::FromHours(3).Ticks();
    Core().Db.Write([&](server::Transaction& db) {
        db.Execute(
            "UPDATE login_tokens SET created = created - ?, last_used = COALESCE(last_used, created) - ? "
            "WHERE account = ?",
            {threeHours, threeHours, server::Id(ann.ID)});
    });
    const auto shownOn = [&](PostClient& client) {
        const std::optional<DateTime> listed =
            client.Ask(Message::GetFriendsAsync, bob.Login()).Require().Players.at(0).LastSeen;
        const std::optional<TimeSpan> idle =
            client.Ask(Message::GetFullProfileAsync, bob.Login(), ann.ID).Require().IdleFor;
        return std::pair(listed, idle ? idle->TotalMinutes() : -1.0);
    };
    const auto keptHere = [&] { return Core().Db.Kept().Find<void>(bob.ID, KeptReads::Of::FriendsList) && Kept(ann); };
    const auto [listedBefore, idleBefore] = shownOn(*Client);
    EXPECT_FALSE(listedBefore.has_value());
    EXPECT_NEAR(idleBefore, 180, 3);
    ASSERT_TRUE(keptHere()) << "the list and the profile are kept, or nothing here tests keeping them";
    if (toOther) {
        ASSERT_NEAR(shownOn(*toOther).second, 180, 3);
    }

    const DateTime now = TimeZk::UtcNow();
    const auto written = [&](TimeSpan ago) {
        Core().Db.Write([&](server::Transaction& db) { server::WriteLastSeen(db, ann.ID, (now - ago).Ticks()); });
    };
    const auto showsAMinuteAgo = [&](PostClient& client) {
        const auto [listed, idle] = shownOn(client);
        return listed &&
               std::abs(listed->Ticks() - (now - TimeSpan::FromMinutes(1)).Ticks()) < TimeSpan::TicksPerSecond &&
               std::abs(idle - 1) < 0.1;
    };
    written(TimeSpan::FromMinutes(1));
    EXPECT_TRUE(keptHere()) << "a sight written drops neither";
    EXPECT_TRUE(showsAMinuteAgo(*Client));
    if (toOther) {
        EXPECT_TRUE(WaitUntil([&] { return showsAMinuteAgo(*toOther); }));
    }
    // Another process's note, later than this one's, is not taken back by an earlier one.
    written(TimeSpan::FromMinutes(2));
    EXPECT_TRUE(showsAMinuteAgo(*Client));
    if (toOther) {
        EXPECT_TRUE(showsAMinuteAgo(*toOther));
    }
    // Read afresh, they show what the database holds.
    Core().Db.Kept().DropAll();
    EXPECT_TRUE(showsAMinuteAgo(*Client));
}

// A program beside the server on its file, as the operator's, is seen from the server's very next request, however
// many of its changes come one after another.
TEST_F(KeptProfiles, EachChangeOfAProgramBesideTheServerShowsAtItsNextRequest) {
    if (OnPostgres()) {
        GTEST_SKIP() << "another program on PostgreSQL tells the server as another process does";
    }
    const Account ann = MakeAccount("ann@example.org", "Ann");
    server::Store beside(TestStore(Data.Path() / "quorvel.db"));
    for (int level = 2; level < 12; ++level) {
        ASSERT_EQ(ProfileOf(ann, ann).Level, level - 1);
        ASSERT_TRUE(Kept(ann));
        Save(beside, ann, [&](server::Account& account) { account.Player.Level = level; });
        EXPECT_EQ(ProfileOf(ann, ann).Level, level);
    }
}

}  // namespace
}  // namespace quorvel::test
