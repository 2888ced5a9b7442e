#include "server/store/record_versions.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include <fmt/format.h>

#include "server/store/leases.hpp"
#include "server/store/store.hpp"

namespace quorvel::server {
namespace {

constexpr auto kReadersRenewEvery = std::chrono::seconds(1);

}  // namespace

std::uint16_t RecordVersions::Readable(std::int64_t stored) const {
    if (stored < 1 || stored > _reads) {
        throw StoredDataFault(fmt::format(
            "A record of version {} is stored, which this server, of version {}, cannot read: a newer server wrote it",
            stored, _reads));
    }
    return static_cast<std::uint16_t>(stored);
}

RecordReaders::RecordReaders(Store& store, std::string owner, bool renewing) : _store(store), _owner(std::move(owner)) {
    if (Renew() > store.Records().Reads()) {
        // A newer process writes at its own version until it next renews and finds this one's: nothing is read here
        // until every process has.
        std::this_thread::sleep_for(2 * kReadersRenewEvery);
    }
    if (renewing) {
        _renewer = std::jthread([this](const std::stop_token& stop) {
            std::mutex mutex;
            std::condition_variable_any stopped;
            std::unique_lock lock(mutex);
            while (!stop.stop_requested()) {
                stopped.wait_for(lock, stop, kReadersRenewEvery, [] { return false; });
                if (stop.stop_requested()) {
                    break;
                }
                try {
                    Renew();
                } catch (const std::exception&) {
                    // The database is out of reach for now: the version written stays as it was, and the word of
                    // this process, once it expires, leaves the others to write at theirs, which this one reads.
                }
            }
        });
    }
}

RecordReaders::~RecordReaders() {
    try {
        Leave();
    } catch (const std::exception&) {
        // The word expires by itself.
    }
}

std::int64_t RecordReaders::Renew() {
    const std::uint16_t reads = _store.Records().Reads();
    const auto [oldest, newest] = _store.Write([&](Transaction& db) {
        const std::int64_t now = *db.Integer("SELECT now_ms()");
        db.Execute(
            "INSERT INTO record_readers (owner, reads, expires) VALUES (?, ?, ?) ON CONFLICT (owner) DO UPDATE "
            "SET reads = excluded.reads, expires = excluded.expires",
            {_owner, std::int64_t{reads}, now + std::chrono::milliseconds(kTerm).count()});
        db.Execute("DELETE FROM record_readers WHERE expires <= ?", {now});
        Rows found = db.Query("SELECT min(reads), max(reads) FROM record_readers");
        found.executeStep();
        return std::pair(found.getColumn(0).getInt64(), found.getColumn(1).getInt64());
    });
    _store.Records().WriteAt(static_cast<std::uint16_t>(std::clamp<std::int64_t>(oldest, 1, reads)));
    return newest;
}

void RecordReaders::Leave() {
    if (_renewer.joinable()) {
        _renewer.request_stop();
        _renewer.join();
    }
    _store.Write([&](Transaction& db) { db.Execute("DELETE FROM record_readers WHERE owner = ?", {_owner}); });
}

}  // namespace quorvel::server
