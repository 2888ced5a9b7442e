#include "server/accounts/password_reset.hpp"

#include <fmt/format.h>

#include "server/accounts/account_rules.hpp"
#include "server/accounts/accounts.hpp"
#include "server/accounts/secrets.hpp"
#include "server/mail/mailer.hpp"
#include "server/net/call.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/web/links.hpp"

namespace quorvel::server {
namespace {

constexpr TimeSpan kResetLinkLastsFor = TimeSpan::FromHours(1);
/// Links that an account may be sent within the hour: enough for a mail that went astray, too few to fill a box.
constexpr int kResetLinksAtOnce = 3;

}  // namespace

void RequestPasswordReset(Guest& guest, const std::string& email) {
    const std::string checked = CheckedEmail(email);
    Mailer& mail = *guest.Request.Server.Mail;
    if (!mail.Sends()) {
        throw ServerException(ErrorTypes::CannotSendEmail);
    }
    Accounts accounts(guest.Db);
    const std::optional<Account> found = accounts.FindByEmail(checked);
    if (!found || found->Deleted) {
        throw ServerException(ErrorTypes::InvalidEmail);
    }
    if (found->Player.Silent || !found->PasswordHash) {
        throw ServerException(ErrorTypes::CannotResetPasswordIfNotSignedUp);
    }
    const auto sent = guest.Db.Integer(
        "SELECT COUNT(*) FROM page_links WHERE account = ? AND path = ? AND expires > ?",
        {std::int64_t{found->ID().GetValue()}, std::string(kResetPasswordPath), TimeZk::UtcNow().Ticks()});
    if (sent.value_or(0) >= kResetLinksAtOnce) {
        throw ServerException(ErrorTypes::BruteForceLimitReached);
    }
    const std::string link = accounts.IssuePageLink(found->ID(), kResetPasswordPath, kResetLinkLastsFor);
    const std::string name = found->Player.Name.value_or("player");
    MailMessage message{
        .To = *found->Email,
        .Subject = "Reset your Quorvel password",
        .Body =
            fmt::format("Hello {},\n\nSomeone, hopefully you, asked to reset the password of your Quorvel account. "
                        "To be given a new one, open this link within the hour:\n\n{}{}?Link={}\n\nIf you did "
                        "not ask, you can ignore this e-mail: your password stays as it is.\n",
                        name, guest.Request.Server.Options.Mail.Site, kResetPasswordPath.substr(1), UrlEncode(link))};
    guest.Request.AfterCommit.push_back(
        [&mail, message = std::move(message)]() mutable { mail.Send(std::move(message)); });
}

std::optional<PlayerIDType> ResetLinkOwner(Transaction& db, std::string_view link) {
    const auto owner = db.Integer("SELECT account FROM page_links WHERE digest = ? AND path = ? AND expires > ?",
                                  {TokenDigest(link), std::string(kResetPasswordPath), TimeZk::UtcNow().Ticks()});
    return owner ? std::optional(PlayerIDType(static_cast<int>(*owner))) : std::nullopt;
}

std::optional<std::string> ResetPasswordByLink(ServerCore& core, std::string_view link) {
    const std::optional<PlayerIDType> owner = core.Db.Read([&](Transaction& db) { return ResetLinkOwner(db, link); });
    if (!owner) {
        return std::nullopt;
    }
    // Hashed before the write, which then holds the store no longer than a save takes.
    const std::string password = RandomToken(12);
    const std::string hash = HashPassword(password, core.Options.Hashing);
    return core.Db.Write([&](Transaction& db) -> std::optional<std::string> {
        Accounts accounts(db);
        const std::optional<PlayerIDType> redeemed = accounts.RedeemPageLink(link, kResetPasswordPath);
        std::optional<Account> found = redeemed ? accounts.Find(*redeemed) : std::nullopt;
        if (!found || found->Deleted || found->Player.Silent) {
            return std::nullopt;
        }
        found->PasswordHash = hash;
        accounts.Save(*found);
        accounts.RevokeTokens(found->ID());
        return password;
    });
}

}  // namespace quorvel::server
