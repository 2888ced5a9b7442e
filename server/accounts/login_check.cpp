#include "server/accounts/login_check.hpp"

#include <charconv>
#include <map>
#include <memory>

#include <fmt/format.h>

#include "server/accounts/accounts.hpp"
#include "server/accounts/secrets.hpp"
#include "server/net/cookies.hpp"
#include "server/net/server_core.hpp"
#include "server/operating/sanctions.hpp"
#include "server/store/store.hpp"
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

std::shared_ptr<const DecodedLogin> LoginMemo::Decode(const Auth& auth) {
    {
        const std::scoped_lock lock(_mutex);
        if (_decoded && auth == _last) {
            return _decoded;
        }
    }
    std::optional<LoginName> name = ReadLoginName(auth);
    if (!name) {
        return nullptr;
    }
    const Bytes digest = TokenDigest(name->Secret);
    return std::make_shared<const DecodedLogin>(
        DecodedLogin{std::move(*name), std::string(digest.begin(), digest.end())});
}

void LoginMemo::SignedIn(const Auth& auth, std::shared_ptr<const DecodedLogin> decoded) {
    const std::scoped_lock lock(_mutex);
    if (_decoded != decoded) {
        _last = auth;
        _decoded = std::move(decoded);
    }
}

namespace {

/// Whether a kept sign-in signs in `login` now: its token still lasts (`Sessions`), named with its own account.
std::optional<TokenOwner> OwnerOfKept(const KeptReads::SignIn& kept, const LoginName& login, std::int64_t now) {
    if (kept.Created <= now - Sessions::kLastsFor.Ticks() || kept.LastUsed <= now - Sessions::kIdleFor.Ticks()) {
        return std::nullopt;
    }
    const bool named = login.SilentPlayer() ? kept.Silent && *login.SilentPlayer() == kept.ID
                                            : kept.Email && EqualsIgnoreCase(*kept.Email, login.Email);
    return named ? std::optional(TokenOwner{kept.ID, kept.SuspendedUntil, nullptr}) : std::nullopt;
}

}  // namespace

/// What the sign-in of a token read ahead for a write found: nothing for a token that is not there.
struct SignInsAhead {
    struct Found {
        KeptReads::SignIn Read;
        bool Deleted = false;
        std::shared_ptr<server::Account> Whole;
    };
    std::map<std::string, std::optional<Found>, std::less<>> ByKey;
};

namespace {

/// The columns of a write's sign-in, behind the token's key where it is read ahead for several.
constexpr std::string_view kSignInWithAccount =
    "a.id, a.email, a.silent, a.deleted, a.suspended_until, t.created, COALESCE(t.last_used, t.created), "
    "a.password_hash, a.record, a.version FROM login_tokens t JOIN accounts a ON a.id = t.account";

/// The sign-in read ahead for the token of `key` inside this write, taken once, or nothing where none was read or
/// where a write before it in the same transaction may have changed what it read: then it is read again.
std::optional<std::optional<SignInsAhead::Found>> TakeSignInAhead(Transaction& db, const std::string& key) {
    SignInsAhead* ahead = db.SignInsReadAhead().get();
    if (!ahead) {
        return std::nullopt;
    }
    const auto found = ahead->ByKey.find(key);
    if (found == ahead->ByKey.end()) {
        return std::nullopt;
    }
    std::optional<SignInsAhead::Found> taken = std::move(found->second);
    ahead->ByKey.erase(found);
    if (db.SignInMayHaveChanged(taken ? std::optional(taken->Read.ID) : std::nullopt)) {
        return std::nullopt;
    }
    return taken;
}

}  // namespace

std::optional<std::string> SignInKeyOf(const Auth& auth) {
    const std::optional<LoginName> login = ReadLoginName(auth);
    if (!login) {
        return std::nullopt;
    }
    const Bytes digest = TokenDigest(login->Secret);
    return std::string(digest.begin(), digest.end());
}

void ReadSignInsAhead(Transaction& db, const std::vector<std::string>& keys) {
    if (!db.OnPostgres() || keys.empty()) {
        return;
    }
    auto ahead = std::make_shared<SignInsAhead>();
    std::string marks;
    std::vector<SqlValue> values;
    for (const std::string& key : keys) {
        marks += marks.empty() ? "(?)" : ", (?)";
        values.emplace_back(Bytes(key.begin(), key.end()));
        ahead->ByKey.emplace(key, std::nullopt);
    }
    // Every token, however old: each sign-in tells for itself whether its token still lasts, at its own moment.
    // Each key is looked up on its own in the tokens' key: as a list of keys that the tokens are filtered by, a
    // commit's statement was planned as a scan of every token whenever the table was small or had no statistics,
    // which cost a commit of 32 writes a third of a millisecond and, in a serializable transaction, read the whole
    // table, so that every other process's new token met it. A subquery with an offset is planned alone, as a
    // lookup, for each key; its plan holds at any size, so the prepared statement keeps it.
    Rows rows = db.Query(fmt::format("SELECT k.digest, found.* FROM (VALUES {}) AS k (digest) CROSS JOIN LATERAL "
                                     "(SELECT {} WHERE t.digest = k.digest OFFSET 0) AS found",
                                     marks, kSignInWithAccount),
                         values);
    while (rows.executeStep()) {
        const ByteSpan digest = rows.getColumn(0).getSpan();
        const Column until = rows.getColumn(5);
        SignInsAhead::Found found{
            .Read = {.ID = PlayerIDType(rows.getColumn(1).getInt()),
                     .Email = rows.getColumn(2).isNull() ? std::nullopt : std::optional(rows.getColumn(2).getString()),
                     .Silent = rows.getColumn(3).getInt() != 0,
                     .SuspendedUntil = until.isNull() ? std::nullopt : std::optional(until.getInt64()),
                     .Created = rows.getColumn(6).getInt64(),
                     .LastUsed = rows.getColumn(7).getInt64()},
            .Deleted = !rows.getColumn(4).isNull()};
        if (!found.Deleted) {
            found.Whole = std::make_shared<Account>(Accounts::FromColumns(
                db, rows.getColumn(2), rows.getColumn(8), rows.getColumn(4), rows.getColumn(9), rows.getColumn(10)));
        }
        ahead->ByKey[std::string(digest.begin(), digest.end())] = std::move(found);
    }
    db.SignInsReadAhead() = std::move(ahead);
}

std::optional<TokenOwner> TokenLoginOwner(Transaction& db, const LoginName& login, bool withAccount) {
    const Bytes digest = TokenDigest(login.Secret);
    return TokenLoginOwner(db, DecodedLogin{login, std::string(digest.begin(), digest.end())}, withAccount);
}

std::optional<TokenOwner> TokenLoginOwner(Transaction& db, const DecodedLogin& decoded, bool withAccount) {
    // Every request comes through here, so the account's record is read only when asked for, otherwise only what
    // tells who it is and whether they may play; and what was read is kept while nothing of it changes.
    // A token that is over signs nobody in (`Sessions`); the next sign-in with a password clears it away.
    const LoginName& login = decoded.Name;
    const std::int64_t now = TimeZk::UtcNow().Ticks();
    const std::string& key = decoded.Digest;
    KeptReads* kept = db.Kept();
    if (withAccount) {
        if (std::optional<std::optional<SignInsAhead::Found>> ahead = TakeSignInAhead(db, key)) {
            // As the statement below would have found it: a token past its time signs nobody in.
            std::optional<SignInsAhead::Found>& found = *ahead;
            if (!found || found->Read.Created <= now - Sessions::kLastsFor.Ticks() ||
                found->Read.LastUsed <= now - Sessions::kIdleFor.Ticks()) {
                return std::nullopt;
            }
            Require(!found->Deleted, ErrorTypes::PlayerDeleted);
            if (kept) {
                kept->KeepSignIn(key, found->Read, db.KeptFrom(), !db.Writes());
            }
            std::optional<TokenOwner> owner = OwnerOfKept(found->Read, login, now);
            if (owner) {
                owner->Account = std::move(found->Whole);
            }
            return owner;
        }
    }
    // On a SQLite file a kept sign-in costs a write less than the statement that would bring the account with it:
    // the few writes that read the account read it when they come to it. On PostgreSQL the sign-ins of a commit's
    // writes, accounts and all, were read ahead in one statement.
    if (kept && (!withAccount || !db.OnPostgres())) {
        if (const std::optional<KeptReads::SignIn> found = kept->FindSignIn(key, db.Writes())) {
            return OwnerOfKept(*found, login, now);
        }
    }
    Rows owner = db.Query(
        withAccount ? "SELECT a.id, a.email, a.silent, a.deleted, a.suspended_until, t.created, COALESCE(t.last_used, "
                      "t.created), a.password_hash, a.record, a.version FROM login_tokens t JOIN accounts a ON a.id = "
                      "t.account WHERE t.digest = ? AND t.created > ? AND COALESCE(t.last_used, t.created) > ?"
                    : "SELECT a.id, a.email, a.silent, a.deleted, a.suspended_until, t.created, COALESCE(t.last_used, "
                      "t.created) FROM login_tokens t JOIN accounts a ON a.id = t.account WHERE t.digest = ? AND "
                      "t.created > ? AND COALESCE(t.last_used, t.created) > ?",
        {Bytes(key.begin(), key.end()), now - Sessions::kLastsFor.Ticks(), now - Sessions::kIdleFor.Ticks()});
    if (!owner.executeStep()) {
        return std::nullopt;
    }
    const PlayerIDType id(owner.getColumn(0).getInt());
    Require(owner.getColumn(3).isNull(), ErrorTypes::PlayerDeleted);
    const Column until = owner.getColumn(4);
    const KeptReads::SignIn read{
        .ID = id,
        .Email = owner.getColumn(1).isNull() ? std::nullopt : std::optional(owner.getColumn(1).getString()),
        .Silent = owner.getColumn(2).getInt() != 0,
        .SuspendedUntil = until.isNull() ? std::nullopt : std::optional(until.getInt64()),
        .Created = owner.getColumn(5).getInt64(),
        .LastUsed = owner.getColumn(6).getInt64()};
    if (kept) {
        kept->KeepSignIn(key, read, db.KeptFrom(), !db.Writes());
    }
    // The token must come with the name of its own account.
    std::optional<TokenOwner> found = OwnerOfKept(read, login, now);
    if (found && withAccount) {
        found->Account = std::make_shared<Account>(Accounts::FromColumns(
            db, owner.getColumn(1), owner.getColumn(7), owner.getColumn(3), owner.getColumn(8), owner.getColumn(9)));
    }
    return found;
}

std::optional<PlayerIDType> TokenLogin(Transaction& db, const LoginName& login) {
    const std::optional<TokenOwner> owner = TokenLoginOwner(db, login);
    return owner ? std::optional(owner->ID) : std::nullopt;
}

SignedIn CheckLogin(Call& call, Transaction& db, const Auth& auth, bool withAccount) {
    std::shared_ptr<const DecodedLogin> login;
    if (call.From.Logins) {
        login = call.From.Logins->Decode(auth);
    } else if (std::optional<LoginName> name = ReadLoginName(auth)) {
        const Bytes digest = TokenDigest(name->Secret);
        login = std::make_shared<const DecodedLogin>(
            DecodedLogin{std::move(*name), std::string(digest.begin(), digest.end())});
    }
    const std::optional<TokenOwner> owner = login ? TokenLoginOwner(db, *login, withAccount) : std::nullopt;
    Require(owner.has_value(), ErrorTypes::AuthFailed);
    if (call.From.Logins) {
        call.From.Logins->SignedIn(auth, login);
    }
    RequireNotSuspended(owner->SuspendedUntil, call.Message.Header.Type);
    call.SignedIn = owner->ID;
    if (call.AtSignIn) {
        call.AtSignIn(db);
    }
    return {owner->ID, login->Name.Secret, owner->Account};
}

std::shared_ptr<server::Account> PlayerOfToken(Transaction& db, PlayerIDType player, const std::string& token) {
    const std::optional<Account> account = Accounts(db).Find(player);
    if (!account || account->Deleted || token.empty()) {
        return nullptr;
    }
    const LoginName login{account->Email.value_or(fmt::format("{}{}", kSilentPrefix, player.GetValue())), token};
    std::optional<TokenOwner> owner;
    try {
        owner = TokenLoginOwner(db, login);
    } catch (const ServerException&) {
        // The token of an account since deleted.
        return nullptr;
    }
    if (!owner || owner->ID != player || (owner->SuspendedUntil && *owner->SuspendedUntil > TimeZk::Now().Ticks())) {
        return nullptr;
    }
    return std::make_shared<Account>(*account);
}

namespace {

std::optional<TokenOwner> CookieOwner(Transaction& db, std::string_view cookieHeader) {
    const std::optional<std::string> cookie = CookieValue(cookieHeader, "AuthToken");
    const std::size_t bar = cookie ? cookie->rfind('|') : std::string::npos;
    if (bar == std::string::npos) {
        return std::nullopt;
    }
    try {
        return TokenLoginOwner(db, LoginName{cookie->substr(0, bar), cookie->substr(bar + 1)});
    } catch (const ServerException&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<PlayerIDType> CookiePlayer(Transaction& db, std::string_view cookieHeader) {
    const std::optional<TokenOwner> owner = CookieOwner(db, cookieHeader);
    return owner ? std::optional(owner->ID) : std::nullopt;
}

void EndSocketsAfterCommit(Call& call, PlayerIDType player) {
    call.RightsEnd.push_back([&sockets = call.Server.Sockets, player, asking = call.From.Socket] {
        sockets.EndSocketsOf(player, asking.get());
    });
}

std::optional<PlayerIDType> SocketPlayer(ServerCore& core, std::string_view cookieHeader) {
    return core.Db.Read([&](Transaction& db) -> std::optional<PlayerIDType> {
        const std::optional<TokenOwner> owner = CookieOwner(db, cookieHeader);
        // A suspended player hears nothing of their games, clans or chat; the device learns why as it signs in.
        if (!owner || (owner->SuspendedUntil && *owner->SuspendedUntil > TimeZk::Now().Ticks())) {
            return std::nullopt;
        }
        return owner->ID;
    });
}

}  // namespace quorvel::server
