#include "server/accounts/login_check.hpp"

#include <charconv>

#include "server/accounts/accounts.hpp"
#include "server/accounts/secrets.hpp"
#include "server/net/cookies.hpp"
#include "server/net/server_core.hpp"
#include "server/operating/sanctions.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel::server {
namespace {

constexpr std::string_view kSilentPrefix = "Silent_";

}  // namespace

std::optional<PlayerIDType> LoginName::SilentPlayer() const {
    if (!Email.starts_with(kSilentPrefix)) {
        return std::nullopt;
    }
    const std::string_view digits = std::string_view(Email).substr(kSilentPrefix.size());
    int id = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
        return std::nullopt;
    }
    return PlayerIDType(id);
}

std::optional<LoginName> ReadLoginName(const Auth& auth) {
    if (!auth) {
        return std::nullopt;
    }
    if (const auto* encoded = std::get_if<EncodedAuth>(&*auth)) {
        try {
            return LoginName{EncodedAuth::Decode(encoded->EncodedEmail), EncodedAuth::Decode(encoded->EncodedPassword)};
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    if (const auto* clear = std::get_if<ClearText>(&*auth)) {
        return LoginName{clear->Email, clear->Password};
    }
    return std::nullopt;
}

std::optional<TokenOwner> TokenLoginOwner(Transaction& db, const LoginName& login, bool withAccount) {
    // Every request comes through here, so the account's record is read only when asked for, otherwise only what
    // tells who it is and whether they may play.
    // A token that is over signs nobody in (`Sessions`); the next sign-in with a password clears it away.
    const std::int64_t now = TimeZk::UtcNow().Ticks();
    Rows owner = db.Query(
        withAccount
            ? "SELECT a.id, a.email, a.silent, a.deleted, a.suspended_until, a.password_hash, a.record, a.version FROM "
              "login_tokens t JOIN accounts a ON a.id = t.account WHERE t.digest = ? AND t.created > ? AND "
              "COALESCE(t.last_used, t.created) > ?"
            : "SELECT a.id, a.email, a.silent, a.deleted, a.suspended_until FROM login_tokens t JOIN accounts a "
              "ON a.id = t.account WHERE t.digest = ? AND t.created > ? AND COALESCE(t.last_used, t.created) > ?",
        {TokenDigest(login.Secret), now - Sessions::kLastsFor.Ticks(), now - Sessions::kIdleFor.Ticks()});
    if (!owner.executeStep()) {
        return std::nullopt;
    }
    const PlayerIDType id(owner.getColumn(0).getInt());
    Require(owner.getColumn(3).isNull(), ErrorTypes::PlayerDeleted);
    // The token must come with the name of its own account.
    const bool named = login.SilentPlayer() ? owner.getColumn(2).getInt() != 0 && *login.SilentPlayer() == id
                                            : !owner.getColumn(1).isNull() &&
                                                  EqualsIgnoreCase(owner.getColumn(1).getString(), login.Email);
    if (!named) {
        return std::nullopt;
    }
    const Column until = owner.getColumn(4);
    TokenOwner found{id, until.isNull() ? std::nullopt : std::optional(until.getInt64())};
    if (withAccount) {
        found.Account = std::make_shared<Account>(Accounts::FromColumns(
            db, owner.getColumn(1), owner.getColumn(5), owner.getColumn(3), owner.getColumn(6), owner.getColumn(7)));
    }
    return found;
}

std::optional<PlayerIDType> TokenLogin(Transaction& db, const LoginName& login) {
    const std::optional<TokenOwner> owner = TokenLoginOwner(db, login);
    return owner ? std::optional(owner->ID) : std::nullopt;
}

SignedIn CheckLogin(Call& call, Transaction& db, const Auth& auth, bool withAccount) {
    const std::optional<LoginName> login = ReadLoginName(auth);
    const std::optional<TokenOwner> owner = login ? TokenLoginOwner(db, *login, withAccount) : std::nullopt;
    Require(owner.has_value(), ErrorTypes::AuthFailed);
    RequireNotSuspended(owner->SuspendedUntil, call.Message.Header.Type);
    call.SignedIn = owner->ID;
    if (call.AtSignIn) {
        call.AtSignIn(db);
    }
    return {owner->ID, login->Secret, owner->Account};
}

std::optional<PlayerIDType> CookiePlayer(Transaction& db, std::string_view cookieHeader) {
    const std::optional<std::string> cookie = CookieValue(cookieHeader, "AuthToken");
    const std::size_t bar = cookie ? cookie->rfind('|') : std::string::npos;
    if (bar == std::string::npos) {
        return std::nullopt;
    }
    try {
        return TokenLogin(db, LoginName{cookie->substr(0, bar), cookie->substr(bar + 1)});
    } catch (const ServerException&) {
        return std::nullopt;
    }
}

void EndSocketsAfterCommit(Call& call, PlayerIDType player) {
    call.AfterCommit.push_back([&sockets = call.Server.Sockets, player, asking = call.From.Socket] {
        sockets.EndSocketsOf(player, asking.get());
    });
}

std::optional<PlayerIDType> SocketPlayer(ServerCore& core, std::string_view cookieHeader) {
    return core.Db.Read([&](Transaction& db) { return CookiePlayer(db, cookieHeader); });
}

}  // namespace quorvel::server
