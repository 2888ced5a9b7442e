#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/net/server_options.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/time_span.hpp"

// The rule: whatever a player or a stranger may repeat at will costs from a budget of its key, kept in memory (but for
// the accounts' sign-in delays, which `SignInDelays` keeps in the store), and a request over budget is refused before
// it costs the server anything, with ServerRefusals::TooManyAttempts and the wait. Time is `TimeZk::Monotonic`, which
// tests move by hand.

namespace quorvel::server {

struct Call;

/// How long until a key may go on; nothing when it may now.
using Wait = std::optional<TimeSpan>;

/// Throws `ServerException(DenialOfService)` with "Too many attempts; try again in N s".
[[noreturn]] void RefuseTooMany(TimeSpan wait);

/// What one address is counted as: an IPv4 address whole, also when IPv6 carries it, and an IPv6 address by its /64
/// network, since one subscriber is given a whole /64.
std::string AddressKey(std::string_view address);

/// How long the `failures`th failure in a row makes its key wait (`Backoff`); nothing while it is among the free ones.
std::optional<TimeSpan> DelayAfter(const Backoff& rules, int failures);

/// A bucket of `Budget::Burst` for each key that refills one every `Budget::Every`. Keys whose bucket is full again
/// are forgotten, and no more than the limit's keys are kept: past that, the oldest is dropped.
class Buckets {
public:
    Buckets(Budget budget, std::size_t keys);

    /// Takes one from the key's bucket, or tells how long until there is one.
    Wait Take(const std::string& key);

    std::size_t Keys() const;

private:
    struct Bucket {
        double Left = 0;
        TimeSpan At;
    };
    void Sweep(TimeSpan now);

    const Budget _budget;
    const std::size_t _keys;
    mutable std::mutex _mutex;
    std::unordered_map<std::string, Bucket> _buckets;
};

/// Growing delays after failures, for each key (`Backoff`).
class Backoffs {
public:
    Backoffs(Backoff rules, std::size_t keys);

    /// How long the key is still held back by its last failure.
    Wait WaitFor(const std::string& key) const;
    void Failed(const std::string& key);
    void Succeeded(const std::string& key);

    std::size_t Keys() const;

private:
    struct Failures {
        int Count = 0;
        TimeSpan Last;
        TimeSpan Until;
    };
    void Sweep(TimeSpan now);

    const Backoff _rules;
    const std::size_t _keys;
    mutable std::mutex _mutex;
    std::unordered_map<std::string, Failures> _failures;
};

/// Every limit of one server (`RateLimits`).
class RateLimiter {
public:
    explicit RateLimiter(const RateLimits& limits);

    /// Throws the refusal unless both the address and the account, whose own wait is `account` (`SignInDelays`),
    /// may try a password now. Called before the hash, so that a refused guess costs no hashing.
    void BeforePassword(std::string_view address, Wait account) const;
    /// Counts a wrong password against the address. A right one does not clear it: a guesser with an account of its
    /// own must not clear its count by signing in.
    void PasswordFailed(std::string_view address);

    /// Spends what the request costs before it is read further: a new account from its address.
    void Admit(const Call& call);
    /// Spends what a write costs once its sender is known: a write, and a chat line for chat, from the player or,
    /// signed out, from the address.
    void AdmitWrite(const Call& call, std::optional<PlayerIDType> player);

    Backoffs SignInAddresses;
    /// Profile links that named nobody, by address and by the player's number (`RateLimits::ProfileLinks`).
    Backoffs ProfileLinks;
    Buckets NewAccounts;
    Buckets Chat;
    Buckets Writes;
};

}  // namespace quorvel::server
