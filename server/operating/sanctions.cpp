#include "server/operating/sanctions.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

#include "server/net/server_core.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/messages/account_message_types.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/foundation/messages/sign_in_message_types.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel::server {
namespace {

constexpr std::array kAllowedWhileSuspended{MessageTypes::GetSuspensionData, MessageTypes::AcknowledgeWarning,
                                            MessageTypes::DeleteAccount};

constexpr std::chrono::seconds kSanctionsReadEvery{1};

std::int64_t Id(PlayerIDType player) {
    return player.GetValue();
}

/// The suspensions noted after the row `after`, with the last row read; each names its player.
std::pair<std::vector<PlayerIDType>, std::int64_t> SuspensionsAfter(Store& store, std::int64_t after) {
    return store.Read([&](Transaction& db) {
        std::vector<PlayerIDType> players;
        std::int64_t last = after;
        Rows rows = db.Query("SELECT id, account, kind FROM sanctions WHERE id > ? ORDER BY id", {after});
        while (rows.executeStep()) {
            last = rows.getColumn(0).getInt64();
            if (rows.getColumn(2).getInt() == static_cast<int>(SanctionKind::Suspension)) {
                players.emplace_back(static_cast<int>(rows.getColumn(1).getInt64()));
            }
        }
        return std::pair{std::move(players), last};
    });
}

}  // namespace

void RequireNotSuspended(std::optional<std::int64_t> suspendedUntil, MessageType type) {
    if (std::ranges::find(kAllowedWhileSuspended, type) != kAllowedWhileSuspended.end()) {
        return;
    }
    Require(!suspendedUntil || *suspendedUntil <= TimeZk::Now().Ticks(), ErrorTypes::YouAreSuspended);
}

void NoteSanction(Transaction& db, PlayerIDType player, SanctionKind kind, const std::string& reason,
                  std::optional<DateTime> until) {
    db.Execute("INSERT INTO sanctions (account, kind, reason, until, at) VALUES (?, ?, ?, ?, ?)",
               {Id(player), std::int64_t{static_cast<int>(kind)}, reason,
                until ? SqlValue(until->Ticks()) : SqlValue(nullptr), TimeZk::UtcNow().Ticks()});
}

void KeepSuspensionEnd(Transaction& db, PlayerIDType player, DateTime until) {
    db.DropKept(player, KeptReads::SignIns);
    db.Execute("UPDATE accounts SET suspended_until = ? WHERE id = ?", {until.Ticks(), Id(player)});
}

void EndSocketsOfTheSuspended(ServerCore& core) {
    if (core.Db.OnPostgres()) {
        return;
    }
    // Those suspended before the server started opened no socket since that it heard.
    const std::int64_t start =
        core.Db.Read([](Transaction& db) { return db.Integer("SELECT MAX(id) FROM sanctions").value_or(0); });
    core.Background.emplace_back([&core, start](const std::stop_token& stop) {
        std::mutex mutex;
        std::condition_variable_any wakeUp;
        std::int64_t read = start;
        while (!stop.stop_requested()) {
            {
                std::unique_lock lock(mutex);
                wakeUp.wait_for(lock, stop, kSanctionsReadEvery, [] { return false; });
            }
            if (stop.stop_requested()) {
                return;
            }
            try {
                auto [players, last] = SuspensionsAfter(core.Db, read);
                read = last;
                for (const PlayerIDType player : players) {
                    core.Sockets.EndSocketsHere(player);
                }
            } catch (const std::exception& error) {
                core.LogWarning("The suspensions could not be read: {}", SharedUtility::FormatException(error));
            }
        }
    });
}

std::string SuspensionReason(Transaction& db, PlayerIDType player) {
    Rows rows = db.Query("SELECT reason FROM sanctions WHERE account = ? AND kind = ? ORDER BY id DESC LIMIT 1",
                         {Id(player), std::int64_t{static_cast<int>(SanctionKind::Suspension)}});
    return rows.executeStep() ? rows.getColumn(0).getString() : std::string();
}

}  // namespace quorvel::server
