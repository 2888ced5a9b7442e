#pragma once

#include "server/net/rate_limits.hpp"
#include "server/net/server_options.hpp"
#include "shared/foundation/core/ids.hpp"

// The growing delays after wrong passwords for one account are kept in the store, not in the server's memory: a
// guesser could otherwise start its day's hundred tries again at each restart, and on each process of a farm behind a
// load balancer. The rows are the accounts' own, one at most for each, so they are bounded as the accounts are. The
// other limits live in memory, since what a restart gives back of them is a burst of minutes.

namespace quorvel::server {

class Store;

class SignInDelays {
public:
    SignInDelays(Store& store, const Backoff& rules) : _store(store), _rules(rules) {}

    /// How long the account is still held back by its last wrong password. A read.
    Wait WaitFor(PlayerIDType account) const;
    /// Counts a wrong password, in a write of its own.
    void Failed(PlayerIDType account);
    /// Clears the count after a right password, writing only when there was one.
    void Succeeded(PlayerIDType account);

private:
    Store& _store;
    const Backoff& _rules;
};

}  // namespace quorvel::server
