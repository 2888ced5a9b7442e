#include <fmt/format.h>

#include "server/accounts/account_handlers.hpp"
#include "server/accounts/account_rules.hpp"
#include "server/accounts/accounts.hpp"
#include "server/accounts/login_check.hpp"
#include "server/accounts/password_guard.hpp"
#include "server/accounts/secrets.hpp"
#include "server/community/web_pages.hpp"
#include "server/ladders/ladders.hpp"
#include "server/mail/mailer.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "server/operating/sanctions.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"

// What guards an account: its address, its password and its end, each of which takes the current password, not only
// a token. A change of address or password signs out every device; a new password comes with a new token for this
// one, and a new address is signed in with again.

namespace quorvel::server {
namespace {

/// The account whose address and current password the login record carries. A token will not do: whoever holds a
/// device should not be able to lock its owner out. The password is checked as every typed one is
/// (`CheckTypedPassword`).
Account PasswordHolder(Call& call, const Auth& auth) {
    const std::optional<LoginName> login = ReadLoginName(auth);
    Require(login.has_value(), ErrorTypes::AuthFailed);
    Store& store = call.Server.Db;
    const std::optional<PlayerIDType> byToken = store.Read([&](Transaction& db) { return TokenLogin(db, *login); });
    if (byToken) {
        const bool silent = store.Read([&](Transaction& db) { return Accounts(db).Get(*byToken).Player.Silent; });
        Require(!silent, ErrorTypes::FullAccountOnly);
    }
    Require(!byToken, ErrorTypes::MustUseAuthWithPassword);
    Require(!login->SilentPlayer(), ErrorTypes::AuthFailed);
    const std::optional<Account> account =
        store.Read([&](Transaction& db) { return Accounts(db).FindByEmail(login->Email); });
    if (!account || account->Deleted) {
        NoSuchAccount(call, login->Secret);
        throw ServerException(ErrorTypes::AuthFailed);
    }
    // Each change is a write of the account's, paid for before the password is hashed.
    call.Server.Limits.AdmitWrite(call, account->ID());
    Require(CheckTypedPassword(call, *account, login->Secret), ErrorTypes::AuthFailed);
    return *account;
}

/// A new address takes the password, and signs out every device, this one too: it signs in again with the new
/// address and the password that it just sent.
void ChangeEmail(Call& call, const Auth& auth, const std::string& newEmail) {
    const std::string email = CheckedEmail(newEmail);
    const Account holder = PasswordHolder(call, auth);
    call.Server.Db.Write([&](Transaction& db) {
        Accounts accounts(db);
        Account account = accounts.Get(holder.ID());
        // The password that was checked must still be the one in force.
        Require(account.PasswordHash == holder.PasswordHash, ErrorTypes::AuthFailed);
        Require(!accounts.EmailInUse(email, account.ID()), ErrorTypes::EmailInUse);
        account.Email = email;
        accounts.Save(account);
        accounts.RevokeTokens(account.ID());
    });
    EndSocketsAfterCommit(call, holder.ID());
}

std::optional<std::string> ChangePassword(Call& call, const Auth& auth, const std::string& newPassword) {
    const Account holder = PasswordHolder(call, auth);
    CheckPassword(newPassword, holder.Player.Name.value_or(""));
    const std::string hash = HashPassword(newPassword, call.Server.Options.Hashing);
    std::optional<std::string> token = call.Server.Db.Write([&](Transaction& db) {
        Accounts accounts(db);
        Account account = accounts.Get(holder.ID());
        // The password that was checked must still be the one in force.
        Require(account.PasswordHash == holder.PasswordHash, ErrorTypes::AuthFailed);
        account.PasswordHash = hash;
        accounts.Save(account);
        accounts.RevokeTokens(account.ID());
        return std::optional(accounts.IssueToken(account.ID()));
    });
    EndSocketsAfterCommit(call, holder.ID());
    return token;
}

/// A full account is deleted only with its password; a silent one has none.
void DeleteAccount(Call& call, const Auth& auth, const std::optional<std::string>& passwordOpt) {
    Store& store = call.Server.Db;
    const Account account =
        store.Read([&](Transaction& db) { return Accounts(db).Get(CheckLogin(call, db, auth).ID); });
    call.Server.Limits.AdmitWrite(call, account.ID());
    if (!account.Player.Silent) {
        Require(passwordOpt && CheckTypedPassword(call, account, *passwordOpt), ErrorTypes::BadPassword);
    }
    store.Write([&](Transaction& db) {
        const PlayerIDType id = CheckLogin(call, db, auth).ID;
        Accounts(db).Delete(id);
    });
}

void ChangeUsername(Caller& who, const std::string& newUsername) {
    Accounts accounts(who.Db);
    Account account = accounts.Get(who.ID);
    const std::string name = CheckedName(newUsername);
    Player& player = account.Player;
    Require(player.MayChangeNameForFree(), ErrorTypes::CannotChangeUsernameSoQuickly);
    if (player.Name != name) {
        if (player.Name) {
            who.Db.Execute("INSERT INTO past_names (account, name, abandoned) VALUES (?, ?, ?)",
                           {std::int64_t{who.ID.GetValue()}, *player.Name, std::int64_t{TimeZk::UtcNow().Ticks()}});
        }
        accounts.Rename(account, name);
        // The next change waits for the next level, or for a change bought with coins.
        player.LevelElligibleForNameChange = player.Level + 1;
        accounts.Save(account);
    }
}

void ChangeVacationStatus(Caller& who, int vacationLength) {
    constexpr int kLongestVacationDays = 30;
    Require(vacationLength > 0 && vacationLength <= kLongestVacationDays, ErrorTypes::ArgumentError);
    Accounts accounts(who.Db);
    Account account = accounts.Get(who.ID);
    Player& player = account.Player;
    Require(player.NumVacationsUsed() < player.EffectiveNumVacationsPerYear(), ErrorTypes::TooManyVacationsInOneYear);
    // A ladder would go on making games for a player who is away.
    Require(!Ladders(who.Db).PlaysAny(who.ID), ErrorTypes::CannotGoOnVacationWhileStillInLadder);
    const DateTime now = TimeZk::Now();
    player.NumVacationsUsedThisYear = player.NumVacationsUsed() + 1;
    player.VacationYear = now.Year();
    player.OnVacationUntil = now + TimeSpan::FromDays(vacationLength);
    accounts.Save(account);
}

template <class Change>
void ChangeSecuredPlayer(Caller& who, Change change) {
    Accounts accounts(who.Db);
    Account account = accounts.Get(who.ID);
    change(account.Player);
    accounts.Save(account);
}

/// The form of the device flag's report that this server reads.
constexpr int kDeviceFlagReportVersion = 2;
/// The flag of an account that was cleared by hand; a device's report does not raise it again.
constexpr int kClearedDeviceFlag = -1;

/// A device remembers the highest flag of any account signed in on it, so an account seen there later takes it on. A
/// report never lowers a flag.
void SetDE(Caller& who, int deFlag, PlayerIDType, int deVer) {
    Require(deVer == kDeviceFlagReportVersion && deFlag >= 0, ErrorTypes::ArgumentError);
    ChangeSecuredPlayer(who, [&](Player& player) {
        if (player.DeFlag != kClearedDeviceFlag && deFlag > player.DeFlag) {
            player.DeFlag = deFlag;
        }
    });
}

/// Links that an account may be sent within the hour: enough for a mail that went astray, too few to fill a box.
constexpr int kResetLinksAtOnce = 3;

/// Mails a link to the page that resets the password of the address's account. Refuses an address that no account
/// has, a silent account, and one that was sent `kResetLinksAtOnce` links within the hour already; without a relay,
/// refuses every address alike with `CannotSendEmail`.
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
    const std::string link = accounts.IssuePageLink(found->ID(), kResetPasswordPath, TimeSpan::FromHours(1));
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

}  // namespace

void AddAccountSecurityHandlers(HandlerTable& table) {
    table.OnHashing(Message::ChangeEmailAsync, ChangeEmail);
    table.OnHashing(Message::ChangePasswordAsync, ChangePassword);
    table.OnHashing(Message::DeleteAccountAsync, DeleteAccount);
    table.On(Message::ChangeUsernameAsync, ChangeUsername);
    // The site's pages are read in a browser that holds no sign-in; those that show a reader their own take a link.
    table.On(Message::GetPageLinkAsync, [](Caller& who, const std::string& path) {
        Require(TakesPageLink(path), ErrorTypes::ArgumentError);
        return std::optional(Accounts(who.Db).IssuePageLink(who.ID, path));
    });
    table.On(Message::ChangeVacationStatusAsync, ChangeVacationStatus);
    table.On(Message::RequestPasswordResetEmailAsync, RequestPasswordReset);
    table.OnRead(Message::GetSuspensionDataAsync, [](Caller& who) {
        const Player player = Accounts(who.Db).Get(who.ID).Player;
        return std::optional(SuspensionData{.Lifted = !player.IsSuspended(),
                                            .Reason = SuspensionReason(who.Db, who.ID),
                                            .Until = player.SuspendedUntil});
    });
    table.On(Message::AcknowledgeWarningAsync,
             [](Caller& who) { ChangeSecuredPlayer(who, [](Player& player) { player.PendingWarningText.reset(); }); });
    table.On(Message::AcceptRulesAsync, [](Caller& who, int rulesID) {
        ChangeSecuredPlayer(who,
                            [&](Player& player) { player.AgreedToRules = std::max(player.AgreedToRules, rulesID); });
    });
    table.On(Message::SetDEAsync, SetDE);
    table.On(Message::CompletedSurrenderTutorialAsync, [](Caller& who, int) {
        ChangeSecuredPlayer(who, [](Player& player) { player.PendingSurrenderTutorial.reset(); });
    });
}

}  // namespace quorvel::server
