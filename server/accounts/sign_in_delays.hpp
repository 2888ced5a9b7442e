#pragma once

#include <string>

#include "server/net/rate_limits.hpp"
#include "server/net/server_options.hpp"
#include "shared/foundation/core/ids.hpp"

// The growing delays after wrong passwords for one account are kept in the store, not in the server's memory: a
// guesser could otherwise start its day's hundred tries again at each restart, and on each process of a farm behind a
// load balancer. Each network that guesses at an account has its own delay, so that a stranger holds back only
// itself; the account keeps one more, over the free guesses of every network together, against guessers of many
// networks at once, which a device already signed in to the account passes. The rows are bounded by the accounts and
// by the networks whose guesses the address limits let through, and go a day after their last failure. The other
// limits live in memory, since what a restart gives back of them is a burst of minutes.

namespace quorvel::server {

class Store;

class SignInDelays {
public:
    SignInDelays(Store& store, const RateLimits& rules) : _store(store), _rules(rules) {}

    /// How long a password for the account from the network (`AddressKey`) is still held back: by the network's
    /// own wrong passwords, and by those of every network together.
    struct Waits {
        Wait Network;
        Wait Anywhere;
    };
    /// A read.
    Waits WaitFor(PlayerIDType account, const std::string& network) const;
    /// Counts a wrong password from the network, in a write of its own; a free one of the network's counts against
    /// the account from anywhere too.
    void Failed(PlayerIDType account, const std::string& network);
    /// Clears the network's count after a right password, writing only when there was one. The account's count from
    /// anywhere is left to run out: an owner's sign-in must not give guessers elsewhere their free tries again.
    void Succeeded(PlayerIDType account, const std::string& network);

private:
    Store& _store;
    const RateLimits& _rules;
};

}  // namespace quorvel::server
