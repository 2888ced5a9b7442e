#include "server/accounts/password_guard.hpp"

#include "server/accounts/secrets.hpp"
#include "server/accounts/sign_in_delays.hpp"
#include "server/net/server_core.hpp"

namespace quorvel::server {

bool CheckTypedPassword(Call& call, const Account& account, std::string_view password) {
    RateLimiter& limits = call.Server.Limits;
    SignInDelays delays(call.Server.Db, call.Server.Options.Limits.SignInPerAccount);
    limits.BeforePassword(call.From.Address, delays.WaitFor(account.ID()));
    call.BeforeHashing();
    const bool right = account.PasswordHash && VerifyPassword(*account.PasswordHash, password);
    if (right) {
        delays.Succeeded(account.ID());
    } else {
        limits.PasswordFailed(call.From.Address);
        delays.Failed(account.ID());
    }
    return right;
}

void NoSuchAccount(Call& call) {
    call.Server.Limits.BeforePassword(call.From.Address, std::nullopt);
    call.Server.Limits.PasswordFailed(call.From.Address);
}

}  // namespace quorvel::server
