#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/messaging/auth.hpp"

namespace quorvel::server {

class ServerCore;
class Transaction;
struct Account;
struct Call;

/// An e-mail address, or "Silent_" and the number of an account that has none, with the secret that came with it:
/// a login token or, when the player types it, a password.
struct LoginName {
    std::string Email;
    std::string Secret;

    /// The silent account that the name stands for, if it is one.
    std::optional<PlayerIDType> SilentPlayer() const;
};

/// What an e-mail record holds. Nothing for the other kinds, and for one that does not decode.
std::optional<LoginName> ReadLoginName(const Auth& auth);

/// A login record decoded, with the digest of its secret as a token, by which its sign-in is found.
struct DecodedLogin {
    LoginName Name;
    std::string Digest;
};

/// What one connection last signed in with: a socket sends the same record with every request, so it is decoded and
/// its token hashed once rather than for each. Only that connection's own record is held, as the connection holds
/// its cookie; whether it still signs anyone in is checked at each request as for any record.
class LoginMemo {
public:
    /// The record decoded, as remembered when it is the one that the connection signed in with last; nothing for a
    /// record that names no e-mail and secret.
    std::shared_ptr<const DecodedLogin> Decode(const Auth& auth);
    /// Remembers a record that signed someone in, and only such a one, so that nothing else that a connection sends
    /// as a login, such as a password by mistake, stays.
    void SignedIn(const Auth& auth, std::shared_ptr<const DecodedLogin> decoded);

private:
    std::mutex _mutex;
    Auth _last;
    std::shared_ptr<const DecodedLogin> _decoded;
};

/// The player whose token the record holds, while the token lasts (`Sessions`), or nothing. Throws
/// `ServerException(PlayerDeleted)` for a deleted account.
std::optional<PlayerIDType> TokenLogin(Transaction& db, const LoginName& login);

/// The player of a token, with the end of their suspension, if they have one: what every request's sign-in reads.
struct TokenOwner {
    PlayerIDType ID;
    std::optional<std::int64_t> SuspendedUntil;
    /// The whole account, when it was asked for and read with the token; null when the sign-in was kept.
    std::shared_ptr<server::Account> Account;
};
/// The same as `TokenLogin`, with the suspension read in the same statement, and with it the whole account if
/// `withAccount` and the sign-in is not kept (or, on PostgreSQL, was read ahead for the commit).
std::optional<TokenOwner> TokenLoginOwner(Transaction& db, const LoginName& login, bool withAccount = false);
/// The same for a record decoded with its token's digest.
std::optional<TokenOwner> TokenLoginOwner(Transaction& db, const DecodedLogin& login, bool withAccount = false);
/// The key by which a login record's token is stored, or nothing for a record that names no token: what a write
/// names to the store for its commit to read its sign-in ahead (`Store::WriteThen`).
std::optional<std::string> SignInKeyOf(const Auth& auth);
/// Reads, in one statement, what the sign-ins of the tokens of these keys would each read inside the write that
/// runs in `db`, for each of them to take once instead (`Store::ReadSignInsAheadWith`).
void ReadSignInsAhead(Transaction& db, const std::vector<std::string>& keys);
/// The account whose token this is, when it is the player's of that number and the player is not suspended: how
/// the game's posts to the web site name their sender.
std::shared_ptr<server::Account> PlayerOfToken(Transaction& db, PlayerIDType player, const std::string& token);

struct SignedIn {
    PlayerIDType ID;
    std::string Token;
    /// The whole account, when it was asked for and read with the token.
    std::shared_ptr<server::Account> Account;
};

/// Checks a request's login record by its token. Throws `ServerException(AuthFailed)` when it signs nobody in,
/// `(PlayerDeleted)` for an account that is gone and `(YouAreSuspended)` for one that is suspended. A write asks
/// `withAccount`: the account that some writes read next comes with the token, in the same round trip, unless the
/// sign-in is kept, which spares the round trip.
SignedIn CheckLogin(Call& call, Transaction& db, const Auth& auth, bool withAccount = false);

/// Closes the player's sockets on every process once the request's changes are committed, before it is answered:
/// for a request that ends the player's tokens, since a socket's player is read from its token when it opens. The
/// socket that carried the request, if one did, stays open for its answer.
void EndSocketsAfterCommit(Call& call, PlayerIDType player);

/// The player of a socket's "AuthToken" cookie, "<e-mail or Silent_ID>|<token>"; nothing when it names nobody or a
/// player suspended now.
std::optional<PlayerIDType> SocketPlayer(ServerCore& core, std::string_view cookieHeader);
/// The same inside a transaction, for a request that carries the cookie.
std::optional<PlayerIDType> CookiePlayer(Transaction& db, std::string_view cookieHeader);

}  // namespace quorvel::server
