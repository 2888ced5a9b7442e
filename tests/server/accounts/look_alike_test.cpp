#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "server/accounts/accounts.hpp"
#include "server/accounts/look_alikes.hpp"
#include "server/store/leases.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/game_server/test_database.hpp"
#include "tests/support/paths.hpp"

// A name or an address that only looks like one taken, in another script
// or with a letter that looks like another, does not pass as new. The keys are ICU's skeletons.

namespace quorvel::test {
namespace {

using testing::HasSubstr;

/// "Ann" with a Cyrillic capital A, and "ann" with a Cyrillic small a.
constexpr const char* kCyrillicAnn = "\u0410nn";
constexpr const char* kCyrillicann = "\u0430nn";

TEST(LookAlikes, TextsThatLookAlikeInAnyScriptOrCaseHaveOneKey) {
    using server::LookAlikeKey;
    EXPECT_EQ(LookAlikeKey(kCyrillicAnn), LookAlikeKey("Ann"));
    EXPECT_EQ(LookAlikeKey(kCyrillicann), LookAlikeKey("ann"));
    EXPECT_EQ(LookAlikeKey("ANN"), LookAlikeKey("ann"));
    EXPECT_EQ(LookAlikeKey("paypaI"), LookAlikeKey("paypal")) << "a capital I for an l";
    EXPECT_EQ(LookAlikeKey("g00gle"), LookAlikeKey("google"));
    EXPECT_EQ(LookAlikeKey("\u0391\u03BD\u03BD"), LookAlikeKey("Avv")) << "Greek";
    EXPECT_NE(LookAlikeKey("Ann"), LookAlikeKey("Anna"));
    EXPECT_NE(LookAlikeKey("Ann"), LookAlikeKey("Bob"));
    EXPECT_EQ(LookAlikeKey(std::string("\xFF\xFE", 2)), std::string("\xFF\xFE", 2));
    // Full-width letters, and what shows nothing between the letters, make no new name.
    EXPECT_EQ(LookAlikeKey("\uFF21\uFF4E\uFF4E"), LookAlikeKey("Ann"));
    EXPECT_EQ(LookAlikeKey("A\u200Dnn"), LookAlikeKey("Ann")) << "a zero-width joiner";
    EXPECT_EQ(LookAlikeKey("An\u2060n"), LookAlikeKey("Ann")) << "a word joiner";
}

using LookAlikeAccounts = ServerTest;

TEST_F(LookAlikeAccounts, AnAddressThatLooksLikeOneInUseIsInUse) {
    MakeAccount("ann@example.org", "Ann");
    const auto signUp = [&](const std::string& email) {
        return Client->Ask(Message::SignUpAsync, email, std::optional<std::string>(), std::string("Other"),
                           GameColor{3}, std::string("long enough"), std::optional<std::string>(),
                           Platform::VantorStandalone, std::optional<std::string>(), std::optional<std::string>(),
                           std::optional<Bytes>());
    };
    EXPECT_TRUE(signUp(std::string(kCyrillicann) + "@example.org").Is(ErrorTypes::EmailInUse));
    EXPECT_TRUE(signUp("ann@examp1e.org").Is(ErrorTypes::EmailInUse));
    EXPECT_FALSE(signUp("anne@example.org").Error);

    const Account bob = MakeAccount("bob@example.org", "Bob");
    EXPECT_TRUE(
        Client
            ->Ask(Message::ChangeEmailAsync, Auth(EncodedAuth(bob.Email, bob.Password)), std::string("ANN@example.org"))
            .Is(ErrorTypes::EmailInUse));
}

TEST_F(LookAlikeAccounts, ANameThatLooksLikeAnotherShowsATagOfItsOwn) {
    const auto tagOf = [&](const std::string& email, const std::string& name) {
        const Account made = MakeAccount(email, name);
        return Client
            ->Ask(Message::SignInAsync, made.Login(), false, false, false, Platform::VantorStandalone,
                  std::optional<PlayerIDType>())
            .Value.value()
            .PlayerInstance->NameTag;
    };
    EXPECT_EQ(tagOf("ann@example.org", "Ann"), 1);
    // Before the skeletons, this one passed for "Ann" with the tag 1 too.
    EXPECT_EQ(tagOf("ann2@example.org", kCyrillicAnn), 2);
    EXPECT_EQ(tagOf("ann3@example.org", "ANN"), 3);
    EXPECT_EQ(tagOf("bob@example.org", "Bob"), 1);
    EXPECT_EQ(tagOf("ann4@example.org", "\uFF21\uFF4E\uFF4E"), 4) << "full-width";
}

TEST_F(LookAlikeAccounts, ANameWithInvisibleOrDirectionCharactersOrStackedMarksIsRefusedAndSaysWhy) {
    int made = 0;
    const auto signUp = [&](const std::string& name) {
        return Client->Ask(Message::SignUpAsync, fmt::format("new{}@example.org", ++made), std::optional<std::string>(),
                           name, GameColor{3}, std::string("long enough"), std::optional<std::string>(),
                           Platform::VantorStandalone, std::optional<std::string>(), std::optional<std::string>(),
                           std::optional<Bytes>());
    };
    std::string stacked = "Zalgo";
    for (int n = 0; n < 40; ++n) {
        stacked += "\u0301";
    }
    const struct {
        std::string Name;
        const char* Why;
    } refused[] = {
        {"A\u200Dnn", "invisible"},  {"An\u2060n", "invisible"}, {"\u202Ennb", "direction"},
        {"Ann\u2067x", "direction"}, {"A\u200Enn", "direction"}, {stacked, "marks"},
    };
    for (const auto& [name, why] : refused) {
        const auto reply = signUp(name);
        ASSERT_TRUE(reply.Is(ErrorTypes::InvalidUserName)) << why;
        EXPECT_THAT(reply.Error->ExtraInfo.value_or(""), HasSubstr(why));
    }
    // Accents as languages write them, and an emoji drawn as a picture, are names.
    for (const std::string name : {"Nguy\u1EC5n", "Zo\u00EB", "Jos\u0065\u0301", "Star\u2B50\uFE0F"}) {
        EXPECT_FALSE(signUp(name).Error) << name;
    }
}

}  // namespace
}  // namespace quorvel::test

namespace quorvel::test {
namespace {

// A save of a setting writes the record alone, but where another copy of the account read in the same write was
// renamed and saved first, the columns that it is found by and their keys follow the record saved last, so that the
// account is found by the name that it shows.
TEST(LookAlikeKeys, FollowTheNameOfTheLastSaveOfTwoCopiesOfAnAccountInOneWrite) {
    const TempDir data;
    server::Store store(TestStore(data.Path() / "q.db"));
    const PlayerIDType id = store.Write([](server::Transaction& db) {
        server::Account account;
        account.Player.Name = "Ann";
        return server::Accounts(db).Create(account).ID();
    });
    for (const bool renamedLast : {false, true}) {
        const std::string name = renamedLast ? "Cy" : "Bea";
        store.Write([&](server::Transaction& db) {
            server::Accounts accounts(db);
            server::Account renamed = accounts.Get(id);
            server::Account setting = accounts.Get(id);
            accounts.Rename(renamed, name);
            setting.Player.Timezone = renamedLast ? 120 : 60;
            if (renamedLast) {
                accounts.Save(setting);
                accounts.Save(renamed);
            } else {
                accounts.Save(renamed);
                accounts.Save(setting);
            }
        });
        store.Read([&](server::Transaction& db) {
            const server::Account account = server::Accounts(db).Get(id);
            server::Rows rows = db.Query("SELECT name, name_key, name_skeleton FROM accounts WHERE id = ?",
                                         {std::int64_t{id.GetValue()}});
            ASSERT_TRUE(rows.executeStep());
            ASSERT_TRUE(account.Player.Name.has_value());
            EXPECT_EQ(rows.getColumn(0).getString(), *account.Player.Name) << name;
            EXPECT_EQ(rows.getColumn(1).getString(), server::NameKey(*account.Player.Name)) << name;
            EXPECT_EQ(rows.getColumn(2).getString(), server::LookAlikeKey(*account.Player.Name)) << name;
            EXPECT_EQ(*account.Player.Name, renamedLast ? name : "Ann") << name;
        });
    }
}

// An upgrade whose keys are made anew rewrites no row as the schema is brought up to date, and the server then makes
// them a batch at a time, so that no commit holds the store's writer or the rows for long: every key is new at the
// end, the full-width name's too, and the walk stops.
TEST(LookAlikeKeys, AreMadeAgainInSmallBatchesOnALargeDatabaseAfterItsUpgrade) {
    constexpr int kAccounts = 20'000;
    constexpr int kClans = 2'000;
    constexpr int kBatch = 500;
    constexpr std::int64_t kFullWidth = 7;
    const TempDir data;
    const auto file = data.Path() / "q.db";
    std::vector<server::Migration> before;
    for (const server::Migration& step : server::SchemaMigrations()) {
        if (step.Version < 34) {
            before.push_back(step);
        }
    }
    {
        server::Store old(TestStore(file), before);
        old.Write([&](server::Transaction& db) {
            const Bytes record(100, 7);
            for (std::int64_t id = 1; id <= kAccounts; ++id) {
                db.Execute(
                    "INSERT INTO accounts (id, silent, created, record, name, email, name_skeleton, email_skeleton) "
                    "VALUES (?, 0, 0, ?, ?, ?, 'old', 'old')",
                    {id, record, id == kFullWidth ? std::string("\uFF21\uFF4E\uFF4E") : fmt::format("Player {}", id),
                     fmt::format("player{}@example.org", id)});
            }
            for (std::int64_t id = 1; id <= kClans; ++id) {
                db.Execute(
                    "INSERT INTO clans (id, name, name_key, created_by, created, name_skeleton) "
                    "VALUES (?, ?, ?, ?, 0, 'old')",
                    {id, fmt::format("Clan {}", id), fmt::format("clan {}", id), id});
            }
        });
    }
    server::Store store(TestStore(file));
    const auto oldKeys = [&] {
        return store.Read([](server::Transaction& db) {
            return *db.Integer("SELECT count(*) FROM accounts WHERE name_skeleton = 'old' OR email_skeleton = 'old'") +
                   *db.Integer("SELECT count(*) FROM clans WHERE name_skeleton = 'old'");
        });
    };
    ASSERT_EQ(oldKeys(), kAccounts + kClans) << "the schema's steps made keys themselves";

    const auto refold = [&] {
        return store.Write([](server::Transaction& db) { return server::RefoldLookAlikeKeys(db, kBatch); });
    };
    int batches = 0;
    std::int64_t left = oldKeys();
    while (refold()) {
        const std::int64_t now = oldKeys();
        EXPECT_LE(left - now, kBatch) << "one batch made more keys than it may";
        left = now;
        ASSERT_LT(++batches, 2 * (kAccounts + kClans) / kBatch) << "the walk does not end";
    }
    EXPECT_EQ(oldKeys(), 0);
    EXPECT_GE(batches, (kAccounts + kClans) / kBatch);
    store.Read([&](server::Transaction& db) {
        EXPECT_EQ(db.Integer("SELECT count(*) FROM look_alike_refolds"), 0);
        server::Rows rows = db.Query("SELECT name_skeleton, email_skeleton FROM accounts WHERE id = ?", {kFullWidth});
        ASSERT_TRUE(rows.executeStep());
        EXPECT_EQ(rows.getColumn(0).getString(), server::LookAlikeKey("Ann"));
        EXPECT_EQ(rows.getColumn(1).getString(), server::LookAlikeKey("player7@example.org"));
        EXPECT_EQ(db.Integer("SELECT count(*) FROM clans WHERE name_skeleton = ?", {server::LookAlikeKey("Clan 12")}),
                  1);
    });
    EXPECT_FALSE(refold());
}

// The step that brought the keys in makes them for every row kept before, with the same routine as the job's batches,
// over the whole of each table at once: a name in full-width, an account without an address, and the clans.
TEST(LookAlikeKeys, AreMadeForEveryRowKeptBeforeTheStepThatBroughtThemIn) {
    const TempDir data;
    const auto file = data.Path() / "q.db";
    std::vector<server::Migration> before;
    for (const server::Migration& step : server::SchemaMigrations()) {
        if (step.Version < 26) {
            before.push_back(step);
        }
    }
    const std::vector<std::optional<std::string>> emails{"ann@examp1e.org", std::nullopt, "c@example.org"};
    const std::vector<std::string> names{"\uFF21\uFF4E\uFF4E", "Bob", "Cyr\u0430l"};
    {
        server::Store old(TestStore(file), before);
        old.Write([&](server::Transaction& db) {
            for (std::size_t i = 0; i < names.size(); ++i) {
                db.Execute("INSERT INTO accounts (id, silent, created, record, name, email) VALUES (?, 0, 0, ?, ?, ?)",
                           {static_cast<std::int64_t>(i + 1), Bytes(10, 7), names[i],
                            emails[i] ? server::SqlValue(*emails[i]) : server::SqlValue(nullptr)});
                db.Execute("INSERT INTO clans (id, name, name_key, created_by, created) VALUES (?, ?, ?, 1, 0)",
                           {static_cast<std::int64_t>(i + 1), "Clan " + names[i], "clan " + names[i]});
            }
        });
    }
    server::Store store(TestStore(file));
    store.Read([&](server::Transaction& db) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            const auto id = static_cast<std::int64_t>(i + 1);
            server::Rows account = db.Query("SELECT name_skeleton, email_skeleton FROM accounts WHERE id = ?", {id});
            ASSERT_TRUE(account.executeStep());
            EXPECT_EQ(account.getColumn(0).getString(), server::LookAlikeKey(names[i]));
            EXPECT_EQ(account.getColumn(1).isNull(), !emails[i]);
            if (emails[i]) {
                EXPECT_EQ(account.getColumn(1).getString(), server::LookAlikeKey(*emails[i]));
            }
            EXPECT_EQ(db.Integer("SELECT count(*) FROM clans WHERE id = ? AND name_skeleton = ?",
                                 {id, server::LookAlikeKey("Clan " + names[i])}),
                      1);
        }
    });
}

using LookAlikeKeysJob = ServerTest;

// Once every key is made again, the job that makes them ends: the process that ran it gives its lease back and asks
// for it no more, and a process started once none is left to make never asks for it.
TEST_F(LookAlikeKeysJob, EndsOnceNoKeyIsLeftToMakeAndAsksForItsLeaseNoMore) {
    using namespace std::chrono_literals;
    const std::string job = "look-alike keys";
    const auto within = [](std::chrono::milliseconds wait, const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + wait;
        while (!done() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(20ms);
        }
        return done();
    };
    const auto count = [&](const std::string& sql, const std::vector<server::SqlValue>& values = {}) {
        return Core().Db.Read([&](server::Transaction& db) { return *db.Integer(sql, values); });
    };
    const auto leases = [&] { return count("SELECT count(*) FROM leases WHERE name = ?", {job}); };
    const auto leaseHeld = [&] {
        return count("SELECT count(*) FROM leases WHERE name = ? AND expires > ?", {job, server::WallClockMS()}) > 0;
    };
    const auto left = [&] {
        return count("SELECT count(*) FROM look_alike_refolds") +
               count("SELECT count(*) FROM accounts WHERE name_skeleton = 'old'");
    };
    const auto noteOldKeys = [&] {
        Core().Db.Write([](server::Transaction& db) {
            db.Execute("UPDATE accounts SET name_skeleton = 'old'");
            db.Execute("INSERT INTO look_alike_refolds (name, after) VALUES ('accounts', 0)");
        });
    };
    MakeAccount("ann@example.org", "Ann");
    MakeAccount("bob@example.org", "Bob");
    EXPECT_EQ(leases(), 0) << "a new database has no keys to make, and its process no lease to ask for";

    noteOldKeys();
    Restart();
    ASSERT_TRUE(within(10s, [&] { return left() == 0; })) << "the keys were not made again";
    ASSERT_TRUE(within(5s, [&] { return !leaseHeld(); })) << "the lease is still renewed";
    // For longer than a renewal takes to come round.
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(leaseHeld());
    // Nor does the job run: what is noted now waits for a process started later.
    noteOldKeys();
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(count("SELECT count(*) FROM look_alike_refolds"), 1);
    Restart();
    ASSERT_TRUE(within(10s, [&] { return left() == 0; }));
    ASSERT_TRUE(within(5s, [&] { return !leaseHeld(); }));

    Core().Db.Write([&](server::Transaction& db) { db.Execute("DELETE FROM leases WHERE name = ?", {job}); });
    Restart();
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(leases(), 0);
}

}  // namespace
}  // namespace quorvel::test
