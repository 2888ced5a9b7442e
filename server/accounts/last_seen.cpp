#include "server/accounts/last_seen.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string_view>
#include <utility>

#include "server/net/server_core.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel::server {
namespace {

/// A minute is as close as "last seen" is told, and five of them are what makes a friend online.
constexpr std::chrono::seconds kLastSeenWrittenEvery{60};

constexpr std::string_view kLastSeenSql =
    "SELECT a.last_seen, (SELECT MAX(COALESCE(t.last_used, t.created)) FROM login_tokens t WHERE t.account = a.id) "
    "FROM accounts a WHERE a.id = ?";

/// The players seen since the notes were last written, each with the time of their last request.
class SeenNotes {
public:
    void Note(PlayerIDType player, std::int64_t at) {
        const std::scoped_lock lock(_mutex);
        _seen[player.GetValue()] = at;
    }

    /// Writes the notes, and keeps them for the next try if the write fails.
    void Write(Store& store) {
        Dictionary<int, std::int64_t> seen;
        {
            const std::scoped_lock lock(_mutex);
            seen.swap(_seen);
        }
        if (seen.empty()) {
            return;
        }
        try {
            store.Write([&](Transaction& db) {
                for (const auto& [player, at] : seen) {
                    WriteLastSeen(db, PlayerIDType(player), at);
                }
            });
        } catch (...) {
            const std::scoped_lock lock(_mutex);
            for (const auto& [player, at] : seen) {
                if (!_seen.contains(player) || _seen.at(player) < at) {
                    _seen[player] = at;
                }
            }
            throw;
        }
    }

private:
    std::mutex _mutex;
    Dictionary<int, std::int64_t> _seen;
};

}  // namespace

void WriteLastSeen(Transaction& db, PlayerIDType player, std::int64_t at) {
    // The lists and the profile that show the player are kept through it, and show the later sight as they are
    // answered (`ShowLatestSight`).
    db.TellSeen(player, at);
    // A note of another process can be later than this one's.
    db.Execute("UPDATE accounts SET last_seen = ? WHERE id = ? AND COALESCE(last_seen, 0) < ?",
               {at, std::int64_t{player.GetValue()}, at});
}

void NoteLastSeen(ServerCore& core) {
    auto notes = std::make_shared<SeenNotes>();
    // Every reply's extras are made knowing who asked, once their login was checked.
    core.ExtrasDown.emplace_back(
        [notes](const HandleMessageContext&, std::optional<PlayerIDType> signedIn, MessageExtrasDown&, bool) {
            if (signedIn) {
                notes->Note(*signedIn, TimeZk::UtcNow().Ticks());
            }
        });
    core.Background.emplace_back([&core, notes](const std::stop_token& stop) {
        std::mutex mutex;
        std::condition_variable_any wakeUp;
        // A connection that the database dropped fails the one use that meets it, which may be this one: the notes
        // are kept for the next minute, and only a second failure in a row is told.
        int failedInARow = 0;
        const auto write = [&] {
            try {
                notes->Write(core.Db);
                failedInARow = 0;
            } catch (const std::exception& error) {
                if (++failedInARow >= 2) {
                    core.LogWarning("The times players were last seen were not written: {}",
                                    SharedUtility::FormatException(error));
                }
            }
        };
        while (!stop.stop_requested()) {
            {
                std::unique_lock lock(mutex);
                wakeUp.wait_for(lock, stop, kLastSeenWrittenEvery, [] { return false; });
            }
            // The last notes are written as the server stops, too.
            write();
        }
    });
}

std::optional<DateTime> ShowLatestSight(Transaction& db, PlayerIDType player, std::optional<DateTime> read) {
    const KeptReads* kept = db.Kept();
    const std::int64_t told = kept ? kept->LatestSight(player) : 0;
    if (told > 0 && (!read || read->Ticks() < told)) {
        return DateTime(told, DateTimeKind::Utc);
    }
    return read;
}

void LastSeenAhead(Transaction& db, PlayerIDType player) {
    db.Ahead(kLastSeenSql, {std::int64_t{player.GetValue()}});
}

std::optional<DateTime> LastSeenOf(Transaction& db, PlayerIDType player) {
    Rows rows = db.Query(kLastSeenSql, {std::int64_t{player.GetValue()}});
    std::int64_t seen = 0;
    if (rows.executeStep()) {
        for (const int column : {0, 1}) {
            if (!rows.getColumn(column).isNull()) {
                seen = std::max(seen, rows.getColumn(column).getInt64());
            }
        }
    }
    return seen > 0 ? std::optional(DateTime(seen, DateTimeKind::Utc)) : std::nullopt;
}

}  // namespace quorvel::server
