#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "server/store/store.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/protocol/players/player.hpp"

namespace quorvel::server {

struct Caller;

/// How long a login token signs in: the numbers of a public server, chosen in docs/performance.md ("Sessions").
namespace Sessions {
/// A token that has not signed in for this long is over: a device left a month asks for the password again.
inline constexpr TimeSpan kIdleFor = TimeSpan::FromDays(30);
/// And any token is over a year after it was given, however often it is used.
inline constexpr TimeSpan kLastsFor = TimeSpan::FromDays(365);
/// A token's last use is written at most this often, so that signing in is not a write each time.
inline constexpr TimeSpan kNoteUseEvery = TimeSpan::FromHours(1);
/// The devices that one account is signed in on at most; a further sign-in ends the one used least lately.
inline constexpr int kTokensPerAccount = 20;
/// A link that names the player to one of this server's pages, opened in a browser that holds no sign-in, is good
/// once and only for a while; an account holds so many at most, the newest.
inline constexpr TimeSpan kPageLinkLastsFor = TimeSpan::FromMinutes(5);
inline constexpr int kPageLinksPerAccount = 8;
}  // namespace Sessions

struct Account {
    std::optional<std::string> Email;  ///< Absent for a silent account.
    std::optional<std::string> PasswordHash;
    bool Deleted = false;
    quorvel::Player Player;  ///< Its `Silent` and `Name` are the account's.

    /// What the account is found by as it was read from the store, and in which transaction (`Transaction::Serial`):
    /// a save in the same transaction that leaves them changes neither what signs the account in nor its mail. Not
    /// stored; absent for an account that was not read.
    struct FoundBy {
        std::uint64_t ReadIn = 0;
        std::optional<std::string> Email, PasswordHash, Name;
        int Tag = 0;
        bool Silent = false;
        bool Deleted = false;
        bool operator==(const FoundBy&) const = default;
    };
    std::optional<FoundBy> AsRead;
    /// How the lists and its profile showed the account as a write's transaction read it, on PostgreSQL: a save that
    /// leaves it so tells the other processes nothing. Not stored.
    std::optional<KeptReads::ShownAs> ShownAsRead;

    PlayerIDType ID() const { return Player.ID; }
    FoundBy FoundByNow(std::uint64_t readIn) const {
        return {readIn, Email, PasswordHash, Player.Name, Player.NameTag, Player.Silent, Deleted};
    }
};

/// The accounts of the database, read and written inside one transaction.
/// What two writes that give players the name meet on, whichever process runs them: the tags of the name and its
/// look-alikes, which each reads to find the next free one (`Store::WriteContending`).
std::string TagsOfName(std::string_view name);

class Accounts {
public:
    explicit Accounts(Transaction& db) : _db(db) {}

    std::optional<Account> Find(PlayerIDType id);
    /// Sends the read of `Find` ahead (`Transaction::Ahead`).
    void FindAhead(PlayerIDType id);
    /// Throws `ServerException(ServerPlayerKeyNotFound)`.
    Account Get(PlayerIDType id);
    /// The caller's own account: the one that its sign-in read with the token, the first time that it is asked for,
    /// which spares a write a round trip to the database; after that, or when the sign-in read none, as stored now.
    Account TakeSignedIn(Caller& who);
    /// An account from its stored columns, as `Find` reads them.
    static Account FromColumns(const Transaction& db, const Column& email, const Column& passwordHash,
                               const Column& deleted, const Column& record, const Column& version);
    std::optional<Account> FindByEmail(std::string_view email);
    /// Whether an account but `except` has the address, or one that looks like it, or a suspended account that was
    /// deleted had it and its suspension still runs.
    bool EmailInUse(std::string_view email, std::optional<PlayerIDType> except = std::nullopt);

    /// Gives the new account the next number, and its name a tag. The record's ID is filled in.
    Account Create(Account account);
    /// Names the player, with the smallest tag from 1 that no other player of that name holds, or the tag it had
    /// if the name differs only in case.
    void Rename(Account& account, const std::string& name);
    void Save(const Account& account);

    /// Ends the account: its address is free again, its password and profile are gone, and every device is signed
    /// out. What others saw of it, such as its games, stays, under no name.
    void Delete(PlayerIDType id);

    /// A new login token for the account. Only its digest is kept. The account's tokens that are over go, and the
    /// least lately used beyond `Sessions::kTokensPerAccount`.
    std::string IssueToken(PlayerIDType id);
    /// The same for a sign-in whose password was checked against `checked`, read before the hash: nothing once the
    /// account's password or address has changed since, or it has gone, since that change ended every token.
    std::optional<std::string> IssueTokenIfUnchanged(const Account& checked);
    std::optional<PlayerIDType> TokenOwner(std::string_view token);
    /// Whether the token's use was last noted more than `Sessions::kNoteUseEvery` ago.
    bool TokenUseDue(std::string_view token);
    /// Notes that the token of the account signed in now, when it is due.
    void NoteTokenUsed(PlayerIDType id, std::string_view token);
    /// Signs out the device of the account holding the token.
    void EndToken(PlayerIDType id, std::string_view token);
    /// Signs out every device but the one holding `keep`, if one is given; the account's page links go too.
    void RevokeTokens(PlayerIDType id, std::optional<std::string_view> keep = std::nullopt);

    /// A token for a link to the page at `path` that names the account there, and nowhere else, once and for
    /// `lasts`. Only its digest is kept; the account's links that are over go, and the oldest
    /// beyond `Sessions::kPageLinksPerAccount`.
    std::string IssuePageLink(PlayerIDType id, std::string_view path, TimeSpan lasts = Sessions::kPageLinkLastsFor);
    /// The account that the link names at `path`, using the link up: nothing for a link that is unknown, used, over
    /// or made for another page.
    std::optional<PlayerIDType> RedeemPageLink(std::string_view token, std::string_view path);

    /// The accounts that an SQL condition picks, in the order that it gives.
    std::vector<Account> LoadAll(std::string_view where, const std::vector<SqlValue>& values);

private:
    std::optional<Account> Load(std::string_view where, const std::vector<SqlValue>& values);
    /// Writes the account's record alone if the stored row holds its address, password, name, tag and the rest
    /// that it is found by, and tells whether it did.
    bool SaveRecordIfFoundAsStored(const Account& account);

    Transaction& _db;
};

}  // namespace quorvel::server
