#include "server/accounts/sign_in_delays.hpp"

#include "server/store/store.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel::server {
namespace {

/// By the wall clock, which outlives the process, unlike the monotonic one.
std::int64_t Now() {
    return TimeZk::UtcNow().Ticks();
}

std::int64_t Ticks(std::chrono::seconds span) {
    return TimeSpan::FromSeconds(static_cast<double>(span.count())).Ticks();
}

Wait Remaining(const std::optional<std::int64_t>& until, std::int64_t now) {
    if (!until || *until <= now) {
        return std::nullopt;
    }
    return TimeSpan::FromTicks(*until - now);
}

struct Count {
    int Failures = 0;
    std::int64_t Until = 0;
};

/// The count after one more failure at `now`, from the row's columns failures, last and until when there is one. A
/// failure that earns no delay holds nobody back, whatever the clock does later: its wait ends at no time at all.
Count OneMore(Rows& row, const Backoff& rules, std::int64_t now) {
    Count count;
    if (row.executeStep() && now - row.getColumn(1).getInt64() < Ticks(rules.ForgetAfter)) {
        count = {row.getColumn(0).getInt(), row.getColumn(2).getInt64()};
    }
    ++count.Failures;
    if (const std::optional<TimeSpan> delay = DelayAfter(rules, count.Failures)) {
        count.Until = now + delay->Ticks();
    }
    return count;
}

}  // namespace

SignInDelays::Waits SignInDelays::WaitFor(PlayerIDType account, const std::string& network) const {
    const std::int64_t now = Now();
    const std::int64_t id = account.GetValue();
    return _store.Read([&](Transaction& db) {
        return Waits{Remaining(db.Integer("SELECT until FROM sign_in_network_delays WHERE account = ? AND network = ?",
                                          {id, network}),
                               now),
                     Remaining(db.Integer("SELECT until FROM sign_in_delays WHERE account = ?", {id}), now)};
    });
}

void SignInDelays::Failed(PlayerIDType account, const std::string& network) {
    const std::int64_t now = Now();
    const std::int64_t id = account.GetValue();
    _store.Write([&](Transaction& db) {
        Rows fromNetwork =
            db.Query("SELECT failures, last, until FROM sign_in_network_delays WHERE account = ? AND network = ?",
                     {id, network});
        const Count byNetwork = OneMore(fromNetwork, _rules.SignInPerAccount, now);
        db.Execute(
            "INSERT INTO sign_in_network_delays (account, network, failures, last, until) VALUES (?, ?, ?, ?, ?) "
            "ON CONFLICT (account, network) DO UPDATE SET failures = excluded.failures, last = excluded.last, "
            "until = excluded.until",
            {id, network, std::int64_t{byNetwork.Failures}, now, byNetwork.Until});
        // The network's own delay holds back what it tries after its free guesses; only those count for everyone.
        if (!DelayAfter(_rules.SignInPerAccount, byNetwork.Failures)) {
            Rows fromAnywhere = db.Query("SELECT failures, last, until FROM sign_in_delays WHERE account = ?", {id});
            const Count anywhere = OneMore(fromAnywhere, _rules.SignInPerAccountFromAnywhere, now);
            db.Execute(
                "INSERT INTO sign_in_delays (account, failures, last, until) VALUES (?, ?, ?, ?) "
                "ON CONFLICT (account) DO UPDATE SET failures = excluded.failures, last = excluded.last, "
                "until = excluded.until",
                {id, std::int64_t{anywhere.Failures}, now, anywhere.Until});
        }
        db.Execute("DELETE FROM sign_in_network_delays WHERE last < ? AND until <= ?",
                   {now - Ticks(_rules.SignInPerAccount.ForgetAfter), now});
    });
}

void SignInDelays::Succeeded(PlayerIDType account, const std::string& network) {
    const std::int64_t id = account.GetValue();
    const bool counted = _store.Read([&](Transaction& db) {
        return db.Integer("SELECT 1 FROM sign_in_network_delays WHERE account = ? AND network = ?", {id, network})
            .has_value();
    });
    if (counted) {
        _store.Write([&](Transaction& db) {
            db.Execute("DELETE FROM sign_in_network_delays WHERE account = ? AND network = ?", {id, network});
        });
    }
}

}  // namespace quorvel::server
