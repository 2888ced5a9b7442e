#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shared/foundation/core/ids.hpp"

// What the operator sets on the database of a server, with its program, rather than as an option at its start: it
// holds for every process on the database and changes while they run.

namespace quorvel::server {

class Transaction;

std::optional<std::string> ServerSetting(Transaction& db, std::string_view name);
void SetServerSetting(Transaction& db, std::string_view name, const std::string& value);

/// The account that players reach as the game's creator, by the number that every client knows for it
/// (`Constants::RootPlayerID`), once the operator has named one.
std::optional<PlayerIDType> CreatorAccount(Transaction& db);
void SetCreatorAccount(Transaction& db, PlayerIDType account);

/// The account that a request naming `player` means: the creator's for the creator's number, and `player` itself
/// otherwise. With no creator named, the creator's number names no account.
PlayerIDType AccountMeant(Transaction& db, PlayerIDType player);

}  // namespace quorvel::server
