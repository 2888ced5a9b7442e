#include <atomic>
#include <mutex>
#include <thread>

#include <gmock/gmock.h>

#include "server/accounts/accounts.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/game_server/test_database.hpp"
#include "tests/support/game_server/wire_client.hpp"
#include "tests/support/paths.hpp"

namespace quorvel::test {
namespace {

constexpr int kKills = 200;
constexpr int kClients = 3;

struct Answered {
    std::string Email;
    std::string Token;
};

/// Signs up new accounts as fast as it can until told to stop, keeping those that the server said it made.
void SignUpUntilStopped(int port, int client, int round, const std::atomic<bool>& stop, std::mutex& mutex,
                        std::vector<Answered>& answered) {
    PostClient poster(port);
    for (int n = 0; !stop; ++n) {
        const std::string email = fmt::format("r{}c{}n{}@example.org", round, client, n);
        try {
            auto reply =
                poster.Ask(Message::SignUpAsync, email, std::optional<std::string>(), std::string("Killed"),
                           GameColor{1}, std::string("a password"), std::optional<std::string>(), Platform::Tests,
                           std::optional<std::string>("levels"), std::optional<std::string>(), std::optional<Bytes>());
            if (reply.Value) {
                const std::scoped_lock lock(mutex);
                answered.push_back({email, reply.Value->AuthToken});
            }
        } catch (const std::exception&) {
            // The server went down with the request; whether it was made is not known.
            return;
        }
    }
}

bool SignsIn(PostClient& client, const Answered& account) {
    const auto reply = client.Ask(Message::SignInAsync, Auth(EncodedAuth(account.Email, account.Token)), false, false,
                                  false, Platform::Tests, std::optional<PlayerIDType>());
    return reply.Value.has_value();
}

TEST(ServerKills, AKillAtAnyMomentLosesNothingAnsweredAndLeavesNothingHalfWritten) {
    const TempDir data;
    std::vector<Answered> answered;
    std::size_t checked = 0;
    // Kills land from the start of a sign-up to well after the time that one takes on this machine now. Sign-ups
    // come as fast as the client can make them: the kills are tested, not the limits.
    int longest = 0;
    {
        ServerProcess server(data.Path(), {"--no-rate-limits"});
        PostClient client(server.Port());
        const auto started = std::chrono::steady_clock::now();
        auto reply = client.Ask(Message::SignUpAsync, std::string("timing@example.org"), std::optional<std::string>(),
                                std::string("Killed"), GameColor{1}, std::string("a password"),
                                std::optional<std::string>(), Platform::Tests, std::optional<std::string>("levels"),
                                std::optional<std::string>(), std::optional<Bytes>());
        answered.push_back({"timing@example.org", reply.Require().AuthToken});
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        longest = std::max(250, 3 * static_cast<int>(took.count()));
    }
    for (int round = 0; round < kKills; ++round) {
        ServerProcess server(data.Path(), {"--no-rate-limits"});
        PostClient checker(server.Port());
        // What the last rounds answered is there after the restart.
        for (; checked < answered.size(); ++checked) {
            ASSERT_TRUE(SignsIn(checker, answered[checked])) << answered[checked].Email << " in round " << round;
        }
        std::atomic<bool> stop = false;
        std::mutex mutex;
        std::vector<std::thread> clients;
        for (int client = 0; client < kClients; ++client) {
            clients.emplace_back(SignUpUntilStopped, server.Port(), client, round, std::cref(stop), std::ref(mutex),
                                 std::ref(answered));
        }
        // A kill at a moment that nothing chooses, while the sign-ups come.
        std::this_thread::sleep_for(std::chrono::milliseconds(RandomUtility::RandomNumberBetween(5, longest)));
        server.Kill();
        stop = true;
        for (std::thread& client : clients) {
            client.join();
        }
    }
    ASSERT_GE(answered.size(), 20U) << "too few sign-ups were answered to tell anything";

    ServerProcess last(data.Path(), {"--no-rate-limits"});
    PostClient checker(last.Port());
    for (; checked < answered.size(); ++checked) {
        ASSERT_TRUE(SignsIn(checker, answered[checked])) << answered[checked].Email;
    }
    ASSERT_TRUE(last.Stop());

    // Every account that exists was written whole: its record reads, and it has its token and its progress.
    server::Store store(TestStore(data.Path() / "quorvel.db"));
    store.Read([&](server::Transaction& db) {
        if (!OnPostgres()) {
            server::Rows integrity = db.Query("PRAGMA integrity_check");
            ASSERT_TRUE(integrity.executeStep());
            EXPECT_EQ(integrity.getColumn(0).getString(), "ok");
        }
        EXPECT_EQ(*db.Integer("SELECT COUNT(*) FROM accounts a WHERE NOT EXISTS "
                              "(SELECT 1 FROM login_tokens t WHERE t.account = a.id) OR NOT EXISTS "
                              "(SELECT 1 FROM device_progress p WHERE p.account = a.id)"),
                  0);
        server::Rows ids = db.Query("SELECT id FROM accounts");
        server::Accounts accounts(db);
        while (ids.executeStep()) {
            EXPECT_EQ(accounts.Get(PlayerIDType(ids.getColumn(0).getInt())).Player.Name, "Killed");
        }
        EXPECT_GE(*db.Integer("SELECT COUNT(*) FROM accounts"), static_cast<std::int64_t>(answered.size()));
    });
}

}  // namespace
}  // namespace quorvel::test
