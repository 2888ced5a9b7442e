#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include <gmock/gmock.h>

#include "server/accounts/accounts.hpp"
#include "server/accounts/login_check.hpp"
#include "server/accounts/secrets.hpp"
#include "server/community/forums/discussions.hpp"
#include "server/store/leases.hpp"
#include "server/store/store.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/support/game_server/grid_games.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/game_server/test_database.hpp"
#include "tests/support/game_server/wire_client.hpp"
#include "tests/support/paths.hpp"
#include "tests/support/waiting.hpp"

// Several servers on one database, as a farm runs them: each answers any request, so their writes meet, their ids
// must not, and the jobs that one runs at a time pass from one that dies to another.

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

std::filesystem::path DatabaseIn(const TempDir& data) {
    return data.Path() / "quorvel.db";
}

/// The jobs that every server runs every so often, by their leases.
const std::set<std::string> kJobs{
    "game timers",  "multi-day quick matches", "ladder pairing", "tournaments", "clan wars",
    "idle battles", "look-alike keys",         "mod performance"};

/// Who holds each job's lease now: the process's number in the owner's name, or 0 for an expired lease.
std::map<std::string, int> LeaseHolders(server::Store& store) {
    return store.Read([](server::Transaction& db) {
        std::map<std::string, int> holders;
        const auto now =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        server::Rows rows = db.Query("SELECT name, owner, expires FROM leases ORDER BY name");
        while (rows.executeStep()) {
            const std::string owner = rows.getColumn(1).getString();
            const std::size_t from = owner.find(':') + 1;
            holders[rows.getColumn(0).getString()] =
                rows.getColumn(2).getInt64() > now ? std::stoi(owner.substr(from, owner.find(':', from) - from)) : 0;
        }
        return holders;
    });
}

/// Waits up to `within` for every job to be held by the process.
bool AllHeldBy(server::Store& store, int pid, std::chrono::seconds within) {
    return WaitUntil(
        [&] {
            const std::map<std::string, int> holders = LeaseHolders(store);
            return holders.size() == kJobs.size() &&
                   std::ranges::all_of(holders, [&](const auto& held) { return held.second == pid; });
        },
        within);
}

/// Two servers' stores on one PostgreSQL database, whose transactions a test runs side by side.
class TwoStores : public testing::Test {
protected:
    void SetUp() override {
        if (!OnPostgres()) {
            GTEST_SKIP() << "Servers share a database on PostgreSQL";
        }
        first.emplace(TestStore(DatabaseIn(data)));
        second.emplace(TestStore(DatabaseIn(data)));
        onlooker.emplace(TestStore(DatabaseIn(data)));
    }

    /// Waits until a transaction on the database waits for a lock that another holds.
    bool SomeoneWaitsForALock() {
        return WaitUntil([&] {
            return onlooker->Read([](server::Transaction& db) {
                return *db.Integer(
                           "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                           "wait_event_type = 'Lock'") > 0;
            });
        });
    }

    const TempDir data;
    std::optional<server::Store> first;
    std::optional<server::Store> second;
    /// Neither server: it only looks at what their transactions do.
    std::optional<server::Store> onlooker;
};

TEST(SharedDatabase, ServersThatStartTogetherOnANewDatabaseMigrateItOnce) {
    if (!OnPostgres()) {
        GTEST_SKIP() << "Servers share a database on PostgreSQL";
    }
    for (int round = 0; round < 3; ++round) {
        const TempDir data;
        std::vector<std::future<std::unique_ptr<ServerProcess>>> starting;
        for (int i = 0; i < 2; ++i) {
            starting.push_back(
                std::async(std::launch::async, [&] { return std::make_unique<ServerProcess>(data.Path()); }));
        }
        for (auto& started : starting) {
            ASSERT_NO_THROW(started.get()) << "round " << round;
        }
        server::Store store(TestStore(DatabaseIn(data)));
        EXPECT_EQ(store.SchemaVersion(), server::SchemaMigrations().back().Version);
    }
}

TEST(SharedDatabase, SignUpsOnTwoServersAtOnceAreEachKeptWithIdsAndNameTagsOfTheirOwn) {
    if (!OnPostgres()) {
        GTEST_SKIP() << "Servers share a database on PostgreSQL";
    }
    constexpr int kEach = 20;
    const TempDir data;
    ServerProcess first(data.Path(), {"--no-rate-limits"});
    ServerProcess second(data.Path(), {"--no-rate-limits"});
    std::mutex mutex;
    std::vector<std::string> refused;
    std::vector<Player> players;
    std::vector<std::thread> clients;
    // Every account takes the same name, so that each sign-up looks for the next free tag of it beside the other
    // server's: one client of each, since each client's sign-ups follow one another.
    for (int client = 0; client < 2; ++client) {
        clients.emplace_back([&, client] {
            PostClient poster(client % 2 == 0 ? first.Port() : second.Port());
            for (int n = 0; n < kEach; ++n) {
                const auto reply = poster.Ask(Message::SignUpAsync, fmt::format("c{}n{}@example.org", client, n),
                                              std::optional<std::string>(), std::string("Twin"), GameColor{1},
                                              std::string("a password"), std::optional<std::string>(), Platform::Tests,
                                              std::optional<std::string>("levels"), std::optional<std::string>(),
                                              std::optional<Bytes>());
                const std::scoped_lock lock(mutex);
                if (reply.Error) {
                    refused.push_back(reply.Error->what());
                } else {
                    players.push_back(*reply.Value->PlayerInstance);
                }
            }
        });
    }
    for (std::thread& client : clients) {
        client.join();
    }
    EXPECT_THAT(refused, testing::IsEmpty());
    std::set<int> ids;
    std::set<int> tags;
    for (const Player& player : players) {
        ids.insert(player.ID.GetValue());
        tags.insert(player.NameTag);
    }
    EXPECT_EQ(ids.size(), players.size());
    EXPECT_EQ(tags.size(), players.size());
    server::Store store(TestStore(DatabaseIn(data)));
    EXPECT_EQ(store.Read([](server::Transaction& db) { return *db.Integer("SELECT COUNT(*) FROM accounts"); }),
              static_cast<std::int64_t>(players.size()));
}

TEST(SharedDatabase, EveryAccountThatTwoServersAcknowledgeAtOnceIsKeptWithTheTokenThatItsReplyGave) {
    if (!OnPostgres()) {
        GTEST_SKIP() << "Servers share a database on PostgreSQL";
    }
    constexpr int kClients = 8;
    constexpr int kEach = 10;
    const TempDir data;
    ServerProcess first(data.Path(), {"--no-rate-limits"});
    ServerProcess second(data.Path(), {"--no-rate-limits"});
    std::mutex mutex;
    std::vector<std::string> refused;
    std::vector<std::pair<int, std::string>> acknowledged;
    std::vector<std::thread> clients;
    // The first accounts of a new database, made on both servers at once: their commits meet, and are run again.
    for (int client = 0; client < kClients; ++client) {
        clients.emplace_back([&, client] {
            PostClient poster(client % 2 == 0 ? first.Port() : second.Port());
            for (int n = 0; n < kEach; ++n) {
                const auto reply =
                    poster.Ask(Message::CreateSilentAccountAsync,
                               std::optional<std::string>(fmt::format("Crowd {}", client * kEach + n)),
                               std::optional<GameColor>(GameColor{1}), Platform::Tests, std::optional<std::string>(),
                               std::optional<std::string>(), std::optional<Bytes>());
                const std::scoped_lock lock(mutex);
                if (reply.Error) {
                    refused.push_back(reply.Error->what());
                } else {
                    acknowledged.emplace_back(reply.Value->PlayerInstance->ID.GetValue(), reply.Value->AuthToken);
                }
            }
        });
    }
    for (std::thread& client : clients) {
        client.join();
    }
    EXPECT_THAT(refused, testing::IsEmpty());
    server::Store store(TestStore(DatabaseIn(data)));
    // Each reply names an account that is there, and a token that signs it in, whichever server is asked next.
    for (const auto& [id, token] : acknowledged) {
        const auto [kept, owner] = store.Read([&](server::Transaction& db) {
            server::Accounts accounts(db);
            return std::pair(accounts.Find(PlayerIDType(id)).has_value(), accounts.TokenOwner(token));
        });
        EXPECT_TRUE(kept) << "account " << id;
        EXPECT_EQ(owner, std::optional(PlayerIDType(id))) << "the token of account " << id;
    }
    EXPECT_EQ(store.Read([](server::Transaction& db) { return *db.Integer("SELECT COUNT(*) FROM accounts"); }),
              static_cast<std::int64_t>(acknowledged.size()));
}

TEST(SharedDatabase, PlayersSeatedInGamesOnTwoServersAtOnceAreNeverRefusedAsTooBusy) {
    if (!OnPostgres()) {
        GTEST_SKIP() << "Servers share a database on PostgreSQL";
    }
    constexpr int kClients = 8;
    constexpr int kGamesEach = 40;
    const TempDir data;
    WriteMap(data.Path() / "files", GridMap(20));
    ServerProcess first(data.Path(), {"--no-rate-limits", "--no-auto-games"});
    ServerProcess second(data.Path(), {"--no-rate-limits", "--no-auto-games"});
    std::mutex mutex;
    std::vector<std::string> refused;
    std::vector<std::thread> clients;
    // As players behind a balancer without its cookie: each request of a client goes to the other server than the
    // one before, so that both make, accept and read the same games at once.
    for (int client = 0; client < kClients; ++client) {
        clients.emplace_back([&, client] {
            std::array<PostClient, 2> posters{PostClient(first.Port()), PostClient(second.Port())};
            int next = client;
            const auto ask = [&](const std::string& step, const auto& request, const auto&... args) {
                auto reply = posters[next++ % 2].Ask(request, args...);
                if (reply.Error) {
                    const std::scoped_lock lock(mutex);
                    refused.push_back(fmt::format("{}: {}", step, reply.Error->what()));
                }
                return reply;
            };
            for (int game = 0; game < kGamesEach; ++game) {
                std::array<std::pair<PlayerIDType, Auth>, 2> seats;
                for (int seat = 0; seat < 2; ++seat) {
                    const auto made =
                        ask("an account", Message::CreateSilentAccountAsync,
                            std::optional<std::string>(fmt::format("Seat {}-{}-{}", client, game, seat)),
                            std::optional<GameColor>(GameColor{seat + 1}), Platform::Tests,
                            std::optional<std::string>(), std::optional<std::string>(), std::optional<Bytes>());
                    if (made.Error) {
                        return;
                    }
                    const PlayerIDType id = made.Value->PlayerInstance->ID;
                    seats[seat] = {id, EncodedAuth::CreateSilent(id, made.Value->AuthToken)};
                }
                const std::vector<PlayerInvite> invites{{.InviteString = fmt::format("{}", seats[0].first)},
                                                        {.InviteString = fmt::format("{}", seats[1].first)}};
                const auto made = ask("a game", Message::CreateGameAsync, seats[0].second, invites, 0, GridRules());
                if (made.Error) {
                    return;
                }
                const GameIDType id = made.Value->GameID;
                ask("accepting it", Message::AcceptGameAsync, seats[1].second, id, std::optional<GameColor>(), false);
                for (const auto& [player, login] : seats) {
                    ask("reading it", Message::GetLatestGameInfoAuthenticatedAsync, login, id);
                }
            }
        });
    }
    for (std::thread& client : clients) {
        client.join();
    }
    EXPECT_THAT(refused, testing::IsEmpty());
}

TEST_F(TwoStores, AWriteQueuedAfterAnotherServerCommittedSeesWhatItCommitted) {
    // The second server's writer is inside a commit, which has read, and so sees the database as it then stood.
    std::promise<void> reading;
    std::promise<void> letGo;
    second->WriteThen(
        [&](server::Transaction& db) {
            db.Integer("SELECT COUNT(*) FROM accounts");
            reading.set_value();
            letGo.get_future().wait();
        },
        [](std::exception_ptr) {});
    reading.get_future().wait();
    const PlayerIDType made =
        first->Write([](server::Transaction& db) { return server::Accounts(db).Create({}).ID(); });
    // Asked for once the first server has answered, as a player's next request through the balancer is.
    std::optional<bool> found;
    second->WriteThen([&](server::Transaction& db) { found = server::Accounts(db).Find(made).has_value(); },
                      [](std::exception_ptr) {});
    letGo.set_value();
    second->Drain();
    EXPECT_EQ(found, true);
}

// A save that leaves the columns an account is found by rewrites its row on the page where it lies, without a new
// entry in any index, as long as the page has room: an entry written anew would land on the index pages that every
// other server's commit read its sign-ins through, and undo one of them. Every account of a page saved once within
// one commit, where no version can be cleared before the last save, still finds room, round after round.
TEST_F(TwoStores, EveryAccountOfAPageSavedOnceInOneCommitIsRewrittenInPlace) {
    constexpr int kAccounts = 60;
    const std::vector<PlayerIDType> made = first->Write([](server::Transaction& db) {
        server::Accounts accounts(db);
        std::vector<PlayerIDType> ids;
        for (int i = 0; i < kAccounts; ++i) {
            server::Account account;
            account.Player.Name = fmt::format("Crowd {}", i);
            ids.push_back(accounts.Create(account).ID());
        }
        return ids;
    });
    // Saved round after round, as players change their settings: a round's versions are cleared from a page as
    // the next round's saves reach it, once no transaction of the database can still see them. Other programs on
    // the same database (other tests beside this one, the database's own workers) may hold a view older than the
    // round before for a moment, and the round waits that out, as a server's next round of saves meets it later.
    std::int64_t lastRound = 0;
    const auto nothingSeesBefore = [&](std::int64_t transaction) {
        return first->Read([&](server::Transaction& db) {
            return db.Integer(
                       "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                       "AND pid <> pg_backend_pid() AND backend_xmin IS NOT NULL "
                       "AND age(backend_xmin) >= age((? % 4294967296)::text::xid)",
                       {transaction}) == 0;
        });
    };
    for (int round = 1; round <= 3; ++round) {
        const auto viewsEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (lastRound != 0 && !nothingSeesBefore(lastRound) && std::chrono::steady_clock::now() < viewsEnd) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const auto [saves, inPlace] = second->Write([&](server::Transaction& db) {
            // What the backend counted and has not yet handed on, of this transaction and perhaps of those before.
            const auto counted = [&db] {
                server::Rows rows = db.Query(
                    "SELECT COALESCE(SUM(n_tup_upd), 0), COALESCE(SUM(n_tup_hot_upd), 0) FROM pg_stat_xact_user_tables "
                    "WHERE schemaname = current_schema() AND relname = 'accounts'");
                EXPECT_TRUE(rows.executeStep());
                return std::pair(rows.getColumn(0).getInt64(), rows.getColumn(1).getInt64());
            };
            const auto before = counted();
            server::Accounts accounts(db);
            for (const PlayerIDType id : made) {
                server::Account account = accounts.Get(id);
                account.Player.Timezone = 60 * round;
                accounts.Save(account);
            }
            const auto after = counted();
            lastRound = db.Integer("SELECT txid_current()").value_or(0);
            return std::pair(after.first - before.first, after.second - before.second);
        });
        EXPECT_EQ(saves, kAccounts) << "round " << round;
        EXPECT_EQ(inPlace, kAccounts) << "round " << round;
    }
}

// A save finds its account's row by the key alone, however many accounts there are and whatever the database knows
// of them: a save that walked an index of all the accounts costs the database more with each account, and every page
// of it that a commit reads is one more that every other server's commit may meet it on.
TEST_F(TwoStores, ASaveReadsTheAccountsIndexesOnlyForItsOwnRow) {
    constexpr int kFirstAccounts = 10;
    constexpr int kAccounts = 2000;
    constexpr int kSaves = 12;
    const auto create = [](server::Transaction& db, int count) {
        server::Accounts accounts(db);
        std::vector<PlayerIDType> ids;
        for (int i = 0; i < count; ++i) {
            server::Account account;
            account.Player.Name = fmt::format("Crowd {}", i);
            ids.push_back(accounts.Create(account).ID());
        }
        return ids;
    };
    // The second server's writer saves its first accounts while there are few, as a new database's first sign-ups
    // are, so that it plans its saves on a table that the database knows nothing of.
    second->Write([&](server::Transaction& db) { create(db, kFirstAccounts); });
    const std::vector<PlayerIDType> made = first->Write([&](server::Transaction& db) { return create(db, kAccounts); });
    // On one server's connection, so that the save's statement is planned once for many saves, as a writer's is.
    const auto [found, saved] = second->Write([&](server::Transaction& db) {
        // The pages of the indexes of the accounts that this transaction's scans have read so far.
        const auto pagesRead = [&db] {
            return *db.Integer(
                "SELECT COALESCE(SUM(pg_stat_get_xact_blocks_fetched(i.indexrelid)), 0) FROM pg_index i "
                "JOIN pg_class c ON c.oid = i.indrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                "WHERE c.relname = 'accounts' AND n.nspname = current_schema()");
        };
        server::Accounts accounts(db);
        std::vector<server::Account> saving;
        const std::int64_t start = pagesRead();
        for (int i = 0; i < kSaves; ++i) {
            saving.push_back(accounts.Get(made[static_cast<std::size_t>(i * kAccounts / kSaves)]));
        }
        const std::int64_t before = pagesRead();
        for (server::Account& account : saving) {
            account.Player.Timezone = 60;
            accounts.Save(account);
        }
        return std::pair(before - start, pagesRead() - before);
    });
    // As many as finding the same accounts by their numbers took: the way down the primary key's tree.
    EXPECT_LE(saved, found);
    const int changed = first->Read([&](server::Transaction& db) {
        server::Accounts accounts(db);
        return static_cast<int>(
            std::ranges::count_if(made, [&](PlayerIDType id) { return accounts.Get(id).Player.Timezone == 60; }));
    });
    EXPECT_EQ(changed, kSaves);
}

TEST_F(TwoStores, ACommitsSignInsLookUpEachTokenByItsKeyAndSignInTheirOwnPlayers) {
    constexpr int kAccounts = 2000;
    constexpr int kSigningIn = 32;
    struct Made {
        PlayerIDType ID;
        std::string Email;
        std::string Token;
    };
    const std::vector<Made> made = first->Write([](server::Transaction& db) {
        server::Accounts accounts(db);
        std::vector<Made> all;
        for (int i = 0; i < kAccounts; ++i) {
            server::Account account;
            account.Email = fmt::format("crowd{}@example.com", i);
            account.Player.Name = fmt::format("Crowd {}", i);
            const PlayerIDType id = accounts.Create(account).ID();
            all.push_back({id, *account.Email, accounts.IssueToken(id)});
        }
        return all;
    });
    second->Write([&](server::Transaction& db) {
        // The scans of every token that this transaction has made so far.
        const auto scansOfEveryToken = [&db] {
            return *db.Integer(
                "SELECT COALESCE(SUM(seq_scan), 0) FROM pg_stat_xact_user_tables WHERE relname = 'login_tokens' AND "
                "schemaname = current_schema()");
        };
        std::vector<std::string> keys;
        std::vector<const Made*> signing;
        for (int i = 0; i < kSigningIn; ++i) {
            signing.push_back(&made[static_cast<std::size_t>(i * kAccounts / kSigningIn)]);
            const Bytes digest = server::TokenDigest(signing.back()->Token);
            keys.emplace_back(digest.begin(), digest.end());
        }
        const Bytes none = server::TokenDigest("a token that was never issued");
        keys.emplace_back(none.begin(), none.end());
        const std::int64_t before = scansOfEveryToken();
        server::ReadSignInsAhead(db, keys);
        EXPECT_EQ(scansOfEveryToken(), before);
        for (const Made* player : signing) {
            const std::optional<server::TokenOwner> owner =
                server::TokenLoginOwner(db, server::LoginName{player->Email, player->Token}, true);
            ASSERT_TRUE(owner) << player->Email;
            EXPECT_EQ(owner->ID, player->ID);
            ASSERT_TRUE(owner->Account);
            EXPECT_EQ(owner->Account->Email, player->Email);
        }
        EXPECT_FALSE(
            server::TokenLoginOwner(db, server::LoginName{made[0].Email, "a token that was never issued"}, true));
    });
}

TEST_F(TwoStores, AWriteThatMeetsAnothersIsRunAgainWholeAndToldOnceItIsKept) {
    first->Write([](server::Transaction& db) {
        db.Script("CREATE TABLE counts (name TEXT PRIMARY KEY, n INTEGER NOT NULL)");
        db.Execute("INSERT INTO counts (name, n) VALUES ('a', 0), ('b', 0)");
    });
    std::atomic<int> runs = 0;
    std::promise<std::exception_ptr> told;
    std::atomic<int> tellings = 0;
    first->Write([&](server::Transaction& db) {
        db.Execute("UPDATE counts SET n = n + 1 WHERE name = 'a'");
        second->WriteThen(
            [&](server::Transaction& other) {
                ++runs;
                // Its first step is kept only if the second is, as its try begins again from the start.
                other.Execute("UPDATE counts SET n = n + 1 WHERE name = 'b'");
                other.Execute("UPDATE counts SET n = n + 1 WHERE name = 'a'");
            },
            [&](std::exception_ptr error) {
                ++tellings;
                told.set_value(error);
            });
        // The other's write waits for this one's row while this one is not committed.
        EXPECT_TRUE(SomeoneWaitsForALock()) << "the other write never met this one";
        EXPECT_EQ(tellings, 0);
    });
    EXPECT_EQ(told.get_future().get(), nullptr);
    second->Drain();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(tellings, 1);
    EXPECT_EQ(first->Read([](server::Transaction& db) { return *db.Integer("SELECT SUM(n) FROM counts"); }), 3);
}

TEST_F(TwoStores, AServerDrawsANewIdWithoutWaitingForAnotherThatDrewOneAndHasNotCommitted) {
    const auto create = [](server::Transaction& db) { return server::Accounts(db).Create({}).ID().GetValue(); };
    // Both stores' first accounts, with the numbering's start, and then one of each while the other's is open.
    const int before = first->Write(create);
    EXPECT_EQ(before, 1001);
    std::future<int> beside;
    const int mine = first->Write([&](server::Transaction& db) {
        const int id = create(db);
        beside = std::async(std::launch::async, [&] { return second->Write(create); });
        EXPECT_EQ(beside.wait_for(10s), std::future_status::ready) << "The second waited for the first's commit";
        return id;
    });
    const int theirs = beside.get();
    EXPECT_GT(mine, before);
    EXPECT_GT(theirs, before);
    EXPECT_NE(mine, theirs);
}

TEST_F(TwoStores, AServerThatGoesSilentInsideAWriteHoldsTheOthersWritesForSecondsOnly) {
    first->Write([](server::Transaction& db) {
        db.Script("CREATE TABLE counts (name TEXT PRIMARY KEY, n INTEGER NOT NULL)");
        db.Execute("INSERT INTO counts (name, n) VALUES ('a', 0)");
    });
    // The first writes the row and then says nothing more, as a process that was stopped or cut off does.
    std::atomic<bool> silent = true;
    std::future<void> stalled = std::async(std::launch::async, [&] {
        first->Write([&](server::Transaction& db) {
            db.Execute("UPDATE counts SET n = n + 1 WHERE name = 'a'");
            if (silent.exchange(false)) {
                std::this_thread::sleep_for(10s);
            }
        });
    });
    ASSERT_TRUE(WaitUntil([&] { return !silent; }));
    std::this_thread::sleep_for(200ms);
    const auto began = std::chrono::steady_clock::now();
    EXPECT_NO_THROW(
        second->Write([](server::Transaction& db) { db.Execute("UPDATE counts SET n = n + 10 WHERE name = 'a'"); }));
    EXPECT_LT(std::chrono::steady_clock::now() - began, 8s) << "the other server's write waited for the silent one";
    // The silent one's transaction was ended for it, so nothing of its write was kept once it speaks again.
    EXPECT_ANY_THROW(stalled.get());
    EXPECT_EQ(first->Read([](server::Transaction& db) { return *db.Integer("SELECT n FROM counts"); }), 10);
}

TEST_F(TwoStores, AWriteWhoseConnectionTheDatabaseDroppedWaitsForANewOneAndIsKept) {
    first->Write([](server::Transaction& db) {
        db.Script("CREATE TABLE counts (name TEXT PRIMARY KEY, n INTEGER NOT NULL)");
        db.Execute("INSERT INTO counts (name, n) VALUES ('a', 0)");
    });
    // The database ends the writer's connection, as it ends every one when its server restarts.
    const std::int64_t writer =
        first->Write([](server::Transaction& db) { return *db.Integer("SELECT pg_backend_pid()"); });
    onlooker->Write(
        [&](server::Transaction& db) { db.Execute("SELECT pg_terminate_backend(CAST(? AS INT))", {writer}); });
    ASSERT_TRUE(WaitUntil([&] {
        return onlooker->Read([&](server::Transaction& db) {
            return *db.Integer("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?", {writer}) == 0;
        });
    }));
    EXPECT_NO_THROW(
        first->Write([](server::Transaction& db) { db.Execute("UPDATE counts SET n = n + 1 WHERE name = 'a'"); }));
    EXPECT_EQ(first->Read([](server::Transaction& db) { return *db.Integer("SELECT n FROM counts"); }), 1);
}

TEST_F(TwoStores, PostsThatTwoServersAddToOneDiscussionAtOnceAreBothKeptEachWithANumberOfItsOwn) {
    const auto [author, discussion] = first->Write([](server::Transaction& db) {
        server::Accounts accounts(db);
        const PlayerIDType id = accounts.Create({}).ID();
        const PlayerIDType other = accounts.Create({}).ID();
        return std::pair(id, server::Discussions(db).CreatePrivateDiscussion(id, "Both", {other}, "opening"));
    });
    const auto post = [&](server::Store& store, const std::string& text) {
        store.Write([&](server::Transaction& db) { server::Discussions(db).CreatePost(author, discussion, text); });
    };
    std::future<void> beside;
    first->Write([&](server::Transaction& db) {
        server::Discussions(db).CreatePost(author, discussion, "first");
        beside = std::async(std::launch::async, [&] { post(*second, "second"); });
        // The other's post reaches the thread while this one's is not committed.
        EXPECT_TRUE(SomeoneWaitsForALock()) << "the other post never met this one";
    });
    ASSERT_NO_THROW(beside.get());
    const auto posts = first->Read([&](server::Transaction& db) {
        std::vector<std::pair<std::int64_t, std::string>> numbered;
        server::Rows rows = db.Query("SELECT number, text FROM discussion_posts WHERE discussion = ? ORDER BY number",
                                     {server::Id(discussion)});
        while (rows.executeStep()) {
            numbered.emplace_back(rows.getColumn(0).getInt64(), rows.getColumn(1).getString());
        }
        return numbered;
    });
    using Post = std::pair<std::int64_t, std::string>;
    EXPECT_THAT(posts, testing::ElementsAre(Post(1, "opening"), Post(2, "first"), Post(3, "second")));
    EXPECT_EQ(first->Read([&](server::Transaction& db) {
        return *db.Integer("SELECT posts FROM discussions WHERE id = ?", {server::Id(discussion)});
    }),
              3);
}

TEST(SharedDatabase, ALeaseTakenOverFromAServerThatStoppedRenewingLeavesItNoWriteOfItsJob) {
    const TempDir data;
    server::Store firstStore(TestStore(DatabaseIn(data)));
    server::Store secondStore(TestStore(DatabaseIn(data)));
    server::Leases first(firstStore, false);
    server::Leases second(secondStore, false);
    firstStore.Write([](server::Transaction& db) {
        db.Script("CREATE TABLE runs (number INTEGER PRIMARY KEY, owner TEXT NOT NULL)");
    });
    const auto run = [](server::Store& store, server::Leases& leases) {
        const server::Store::Fence fence([&](server::Transaction& db) { leases.Check(db, "job"); });
        store.Write(
            [&](server::Transaction& db) { db.Execute("INSERT INTO runs (owner) VALUES (?)", {leases.Owner()}); });
    };
    first.Want("job");
    second.Want("job");
    first.Renew();
    second.Renew();
    EXPECT_TRUE(first.Holds("job"));
    EXPECT_FALSE(second.Holds("job"));
    EXPECT_NO_THROW(run(firstStore, first));
    EXPECT_THROW(run(secondStore, second), ServerException);
    // The first stops renewing, as a server that hangs would, and its lease runs out.
    firstStore.Write([](server::Transaction& db) { db.Execute("UPDATE leases SET expires = 1"); });
    second.Renew();
    EXPECT_TRUE(second.Holds("job"));
    EXPECT_THROW(run(firstStore, first), ServerException);
    EXPECT_NO_THROW(run(secondStore, second));
    // Renewing again does not take it back while the second holds it.
    first.Renew();
    EXPECT_THROW(run(firstStore, first), ServerException);
    const std::vector<std::string> runs = firstStore.Read([](server::Transaction& db) {
        std::vector<std::string> owners;
        server::Rows rows = db.Query("SELECT owner FROM runs ORDER BY number");
        while (rows.executeStep()) {
            owners.push_back(rows.getColumn(0).getString());
        }
        return owners;
    });
    EXPECT_THAT(runs, testing::ElementsAre(first.Owner(), second.Owner()));
}

TEST(SharedDatabase, ALeaseLetGoIsFreeForAnotherServerAndNotAskedForAgainUntilItsPauseEnds) {
    const TempDir data;
    server::Store firstStore(TestStore(DatabaseIn(data)));
    server::Store secondStore(TestStore(DatabaseIn(data)));
    server::Leases first(firstStore, false);
    server::Leases second(secondStore, false);
    first.Want("job");
    first.Want("other job");
    first.Renew();
    ASSERT_TRUE(first.Holds("job"));
    first.LetGo("job", 1h);
    EXPECT_FALSE(first.Holds("job"));
    // Its other leases stay its own, and the one let go is not taken back while it is free.
    first.Renew();
    EXPECT_FALSE(first.Holds("job"));
    EXPECT_TRUE(first.Holds("other job"));
    second.Want("job");
    second.Renew();
    EXPECT_TRUE(second.Holds("job"));

    // Once its pause ends, a lease let go is asked for again, and taken when it is free.
    second.LetGo("job", 0ms);
    second.Renew();
    EXPECT_TRUE(second.Holds("job"));
}

TEST(SharedDatabase, TheJobsOfAKilledServerAreTakenOverByAnotherWithinSecondsAndRunByOneAtATime) {
    const TempDir data;
    auto owner = std::make_unique<ServerProcess>(data.Path());
    server::Store store(TestStore(DatabaseIn(data)));
    ASSERT_TRUE(AllHeldBy(store, owner->Pid(), 15s));
    ServerProcess other(data.Path());
    // While the first runs, the second takes none of its jobs.
    for (int i = 0; i < 15; ++i) {
        for (const auto& [job, pid] : LeaseHolders(store)) {
            EXPECT_EQ(pid, owner->Pid()) << job;
        }
        std::this_thread::sleep_for(200ms);
    }
    const int killed = owner->Pid();
    const auto killedAt = std::chrono::steady_clock::now();
    owner->Kill();
    ASSERT_TRUE(AllHeldBy(store, other.Pid(), 15s)) << "The jobs of " << killed << " were not taken over";
    EXPECT_LT(std::chrono::steady_clock::now() - killedAt, server::Leases::kTerm + 3s);
}

/// This build's server, with its wall clock `seconds` ahead of the machine's, as on a machine whose clock is wrong. A
/// sanitized server would refuse a library loaded before the sanitizer's own, so it is told to let this one be.
std::filesystem::path ServerWithClockAhead(const TempDir& folder, int seconds) {
    const std::filesystem::path script = folder.Path() / "quorvel-server-ahead";
    std::ofstream(script) << fmt::format(
        "#!/bin/sh\nASAN_OPTIONS=\"${{ASAN_OPTIONS:+$ASAN_OPTIONS:}}verify_asan_link_order=0\" "
        "QUORVEL_CLOCK_AHEAD={} LD_PRELOAD={} exec {} \"$@\"\n",
        seconds, (BuildDir() / "lib/libquorvel-clock-ahead.so").string(), (BuildDir() / "bin/quorvel-server").string());
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
}

TEST(SharedDatabase, AServerWhoseClockRunsAheadTakesNoLeaseEarlyAndHoldsNoneLate) {
    if (!OnPostgres()) {
        GTEST_SKIP() << "Servers on one SQLite file share one machine and its clock";
    }
    const TempDir data;
    const TempDir programs;
    auto owner = std::make_unique<ServerProcess>(data.Path());
    server::Store store(TestStore(DatabaseIn(data)));
    ASSERT_TRUE(AllHeldBy(store, owner->Pid(), 15s));
    auto ahead =
        std::make_unique<ServerProcess>(data.Path(), std::vector<std::string>{}, ServerWithClockAhead(programs, 60));
    for (int i = 0; i < 15; ++i) {
        for (const auto& [job, pid] : LeaseHolders(store)) {
            EXPECT_EQ(pid, owner->Pid()) << job << " was taken from a server whose lease had not run out";
        }
        std::this_thread::sleep_for(200ms);
    }
    owner->Kill();
    ASSERT_TRUE(AllHeldBy(store, ahead->Pid(), 15s));
    // Its leases run out by the database's clock once it dies, for another to take.
    ServerProcess next(data.Path());
    const auto killedAt = std::chrono::steady_clock::now();
    ahead->Kill();
    ASSERT_TRUE(AllHeldBy(store, next.Pid(), 15s)) << "the leases of a server whose clock ran ahead outlived it";
    EXPECT_LT(std::chrono::steady_clock::now() - killedAt, server::Leases::kTerm + 3s);
}

TEST(SharedDatabase, AServerThatStopsGivesItsJobsToAnotherAtOnce) {
    const TempDir data;
    ServerProcess owner(data.Path());
    server::Store store(TestStore(DatabaseIn(data)));
    ASSERT_TRUE(AllHeldBy(store, owner.Pid(), 15s));
    ServerProcess other(data.Path());
    ASSERT_TRUE(owner.Stop());
    EXPECT_TRUE(AllHeldBy(store, other.Pid(), 3s));
}

}  // namespace
}  // namespace quorvel::test
