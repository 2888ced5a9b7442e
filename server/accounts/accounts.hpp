#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "server/store/store.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/players/player.hpp"

namespace quorvel::server {

struct Account {
    std::optional<std::string> Email;  ///< Absent for a silent account.
    std::optional<std::string> PasswordHash;
    bool Deleted = false;
    quorvel::Player Player;  ///< Its `Silent` and `Name` are the account's.

    PlayerIDType ID() const { return Player.ID; }
};

/// The accounts of the database, read and written inside one transaction.
class Accounts {
public:
    explicit Accounts(Transaction& db) : _db(db) {}

    std::optional<Account> Find(PlayerIDType id);
    /// Throws `ServerException(ServerPlayerKeyNotFound)`.
    Account Get(PlayerIDType id);
    std::optional<Account> FindByEmail(std::string_view email);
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

    /// A new login token for the account. Only its digest is kept.
    std::string IssueToken(PlayerIDType id);
    std::optional<PlayerIDType> TokenOwner(std::string_view token);
    /// Signs out every device but the one holding `keep`, if one is given.
    void RevokeTokens(PlayerIDType id, std::optional<std::string_view> keep = std::nullopt);

    /// The accounts that an SQL condition picks, in the order that it gives.
    std::vector<Account> LoadAll(std::string_view where, const std::vector<SqlValue>& values);

private:
    std::optional<Account> Load(std::string_view where, const std::vector<SqlValue>& values);

    Transaction& _db;
};

}  // namespace quorvel::server
