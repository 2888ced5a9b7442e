#include "server/store/leases.hpp"

#include <algorithm>
#include <random>
#include <vector>

#include <fmt/format.h>
#include <unistd.h>

#include "shared/foundation/errors/error_types.hpp"

namespace quorvel::server {
namespace {

constexpr auto kRenewEvery = std::chrono::seconds(1);
/// A lease is thought held locally for this much less than its term, for the time that passes between the database's
/// reading of its clock and this side's.
constexpr auto kMargin = std::chrono::seconds(1);

std::string OwnerName() {
    char host[256] = {};
    gethostname(host, sizeof(host) - 1);
    return fmt::format("{}:{}:{:08x}", host, getpid(), std::random_device()());
}

}  // namespace

std::int64_t WallClockMS() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Leases::Leases(Store& store, bool renewing) : _store(store), _owner(OwnerName()), _renewing(renewing) {}

Leases::~Leases() {
    try {
        GiveBack();
    } catch (const std::exception&) {
        // The leases expire by themselves.
    }
}

void Leases::Want(std::string job) {
    const std::scoped_lock lock(_mutex);
    _held.emplace(std::move(job), std::chrono::steady_clock::time_point());
    if (_renewing && !_renewer.joinable() && !_givenBack) {
        _renewer = std::jthread([this](const std::stop_token& stop) { RenewEverySecond(stop); });
    }
}

bool Leases::Holds(std::string_view job) const {
    const std::scoped_lock lock(_mutex);
    const auto found = _held.find(job);
    return found != _held.end() && std::chrono::steady_clock::now() < found->second;
}

void Leases::Check(Transaction& db, std::string_view job) const {
    if (!db.Integer("SELECT 1 FROM leases WHERE name = ? AND owner = ? AND expires > now_ms()",
                    {std::string(job), _owner})) {
        throw ServerException(ErrorTypes::ServerError,
                              fmt::format("This server no longer holds the lease on {}, so it kept nothing", job));
    }
}

void Leases::Renew() {
    std::vector<std::string> jobs;
    {
        const std::scoped_lock lock(_mutex);
        const auto now = std::chrono::steady_clock::now();
        std::erase_if(_pausedUntil, [&](const auto& paused) { return paused.second <= now; });
        for (const auto& [job, until] : _held) {
            if (!_pausedUntil.contains(job)) {
                jobs.push_back(job);
            }
        }
    }
    // Counted from before the write, which may take a while to commit.
    const auto began = std::chrono::steady_clock::now();
    const std::vector<std::string> taken = _store.Write([&](Transaction& db) {
        std::vector<std::string> ours;
        const std::int64_t now = *db.Integer("SELECT now_ms()");
        const std::int64_t expires = now + std::chrono::milliseconds(kTerm).count();
        for (const std::string& job : jobs) {
            Rows row = db.Query("SELECT owner, expires FROM leases WHERE name = ?", {job});
            if (!row.executeStep()) {
                db.Execute("INSERT INTO leases (name, owner, expires) VALUES (?, ?, ?)", {job, _owner, expires});
            } else if (row.getColumn(0).getString() == _owner || row.getColumn(1).getInt64() <= now) {
                db.Execute("UPDATE leases SET owner = ?, expires = ? WHERE name = ?", {_owner, expires, job});
            } else {
                continue;
            }
            ours.push_back(job);
        }
        return ours;
    });
    const std::scoped_lock lock(_mutex);
    for (auto& [job, until] : _held) {
        if (std::ranges::find(taken, job) != taken.end() && !_pausedUntil.contains(job)) {
            until = began + kTerm - kMargin;
        }
    }
}

void Leases::LetGo(std::string_view job, std::chrono::steady_clock::duration pause) {
    {
        const std::scoped_lock lock(_mutex);
        const auto held = _held.find(job);
        if (held == _held.end()) {
            return;
        }
        held->second = std::chrono::steady_clock::time_point();
        _pausedUntil.insert_or_assign(std::string(job), std::chrono::steady_clock::now() + pause);
    }
    _store.Write([&](Transaction& db) {
        db.Execute("UPDATE leases SET expires = 0 WHERE name = ? AND owner = ?", {std::string(job), _owner});
    });
}

void Leases::Forget(std::string_view job) {
    {
        const std::scoped_lock lock(_mutex);
        const auto held = _held.find(job);
        if (held == _held.end()) {
            return;
        }
        _held.erase(held);
        if (const auto paused = _pausedUntil.find(job); paused != _pausedUntil.end()) {
            _pausedUntil.erase(paused);
        }
    }
    _store.Write([&](Transaction& db) {
        db.Execute("UPDATE leases SET expires = 0 WHERE name = ? AND owner = ?", {std::string(job), _owner});
    });
}

void Leases::GiveBack() {
    bool asked = false;
    {
        const std::scoped_lock lock(_mutex);
        if (_givenBack) {
            return;
        }
        _givenBack = true;
        asked = !_held.empty();
        for (auto& [job, until] : _held) {
            until = std::chrono::steady_clock::time_point();
        }
    }
    if (_renewer.joinable()) {
        _renewer.request_stop();
        _wanted.notify_all();
        _renewer.join();
    }
    if (asked) {
        _store.Write([&](Transaction& db) { db.Execute("UPDATE leases SET expires = 0 WHERE owner = ?", {_owner}); });
    }
}

void Leases::RenewEverySecond(const std::stop_token& stop) {
    std::unique_lock lock(_mutex);
    while (!stop.stop_requested()) {
        lock.unlock();
        try {
            Renew();
        } catch (const std::exception&) {
            // Until a renewal succeeds, the leases run out and this server runs none of their jobs.
        }
        lock.lock();
        _wanted.wait_for(lock, stop, kRenewEvery, [] { return false; });
    }
}

}  // namespace quorvel::server
