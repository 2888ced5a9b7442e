#include "server/accounts/password_guard.hpp"

#include <map>
#include <mutex>

#include "server/accounts/login_check.hpp"
#include "server/accounts/secrets.hpp"
#include "server/accounts/sign_in_delays.hpp"
#include "server/net/server_core.hpp"
#include "server/net/socket_connection.hpp"

namespace quorvel::server {
namespace {

/// A hash of no account's password, made once for each cost: a password typed for an address that names no account
/// is checked against it, so that the answer takes as long as for an account's and tells nobody which addresses
/// have one.
const std::string& StandInHash(HashCost cost) {
    static std::mutex mutex;
    static std::map<HashCost, std::string> hashes;
    const std::scoped_lock lock(mutex);
    auto found = hashes.find(cost);
    if (found == hashes.end()) {
        found = hashes.emplace(cost, HashPassword("no account has this password", cost)).first;
    }
    return found->second;
}

/// Whether the request comes from a device that is signed in to the account already: its socket's, or the token
/// of its cookie.
bool FromSignedInDevice(const Call& call, PlayerIDType account) {
    if (call.From.Socket && call.From.Socket->Player() == account) {
        return true;
    }
    return !call.From.Cookie.empty() &&
           call.Server.Db.Read([&](Transaction& db) { return CookiePlayer(db, call.From.Cookie); }) == account;
}

}  // namespace

bool CheckTypedPassword(Call& call, const Account& account, std::string_view password) {
    RateLimiter& limits = call.Server.Limits;
    const std::string network = AddressKey(call.From.Address);
    SignInDelays delays(call.Server.Db, call.Server.Options.Limits);
    const SignInDelays::Waits waits = delays.WaitFor(account.ID(), network);
    const bool heldBack = waits.Network || (waits.Anywhere && !FromSignedInDevice(call, account.ID()));
    limits.BeforePassword(call.From.Address, heldBack ? std::max(waits.Network, waits.Anywhere) : std::nullopt);
    call.BeforeHashing();
    // An account without a password is checked as long as one with.
    const bool matches =
        VerifyPassword(account.PasswordHash.value_or(StandInHash(call.Server.Options.Hashing)), password);
    const bool right = account.PasswordHash && matches;
    if (right) {
        delays.Succeeded(account.ID(), network);
    } else {
        limits.PasswordFailed(call.From.Address);
        delays.Failed(account.ID(), network);
    }
    return right;
}

void NoSuchAccount(Call& call, std::string_view password) {
    call.Server.Limits.BeforePassword(call.From.Address, std::nullopt);
    call.BeforeHashing();
    VerifyPassword(StandInHash(call.Server.Options.Hashing), password);
    call.Server.Limits.PasswordFailed(call.From.Address);
}

}  // namespace quorvel::server
