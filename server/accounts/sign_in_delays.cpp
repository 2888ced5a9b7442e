#include "server/accounts/sign_in_delays.hpp"

#include "server/store/store.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel::server {
namespace {

/// By the wall clock, which outlives the process, unlike the monotonic one.
std::int64_t Now() {
    return TimeZk::UtcNow().Ticks();
}

}  // namespace

Wait SignInDelays::WaitFor(PlayerIDType account) const {
    const std::int64_t now = Now();
    const std::optional<std::int64_t> until = _store.Read([&](Transaction& db) {
        return db.Integer("SELECT until FROM sign_in_delays WHERE account = ?", {std::int64_t{account.GetValue()}});
    });
    if (!until || *until <= now) {
        return std::nullopt;
    }
    return TimeSpan::FromTicks(*until - now);
}

void SignInDelays::Failed(PlayerIDType account) {
    const std::int64_t now = Now();
    const std::int64_t id = account.GetValue();
    _store.Write([&](Transaction& db) {
        int failures = 0;
        std::int64_t until = now;
        Rows row = db.Query("SELECT failures, last, until FROM sign_in_delays WHERE account = ?", {id});
        if (row.executeStep()) {
            failures = row.getColumn(0).getInt();
            until = row.getColumn(2).getInt64();
            const TimeSpan since = TimeSpan::FromTicks(now - row.getColumn(1).getInt64());
            if (since >= TimeSpan::FromSeconds(static_cast<double>(_rules.ForgetAfter.count()))) {
                failures = 0;
                until = now;
            }
        }
        ++failures;
        if (const std::optional<TimeSpan> delay = DelayAfter(_rules, failures)) {
            until = now + delay->Ticks();
        }
        db.Execute(
            "INSERT INTO sign_in_delays (account, failures, last, until) VALUES (?, ?, ?, ?) "
            "ON CONFLICT (account) DO UPDATE SET failures = excluded.failures, last = excluded.last, "
            "until = excluded.until",
            {id, std::int64_t{failures}, now, until});
    });
}

void SignInDelays::Succeeded(PlayerIDType account) {
    const std::int64_t id = account.GetValue();
    const bool counted = _store.Read([&](Transaction& db) {
        return db.Integer("SELECT 1 FROM sign_in_delays WHERE account = ?", {id}).has_value();
    });
    if (counted) {
        _store.Write([&](Transaction& db) { db.Execute("DELETE FROM sign_in_delays WHERE account = ?", {id}); });
    }
}

}  // namespace quorvel::server
