#pragma once

#include <string_view>

#include "server/accounts/accounts.hpp"

// The rule for every password that a player types, to sign in or to change what guards the account: it is checked
// here and nowhere else, within the sign-in limits of its address and its account (`RateLimits::SignInPerAccount`,
// `SignInPerAddress`), so that a guesser gets a growing delay on every path, and a refused guess costs no hash.

namespace quorvel::server {

struct Call;

/// Whether the password is the account's. Throws "Too many attempts; try again in N s" without checking it while
/// the address waits, or the account waits for the address's network (`SignInDelays`); a wrong password counts
/// against both, a right one clears the network's count. An account without a password counts as a wrong one.
bool CheckTypedPassword(Call& call, const Account& account, std::string_view password);

/// The same for a password typed for an address that names no account: counted against the address, and hashed
/// as an account's would be, so that its answer comes as late.
void NoSuchAccount(Call& call, std::string_view password);

}  // namespace quorvel::server
