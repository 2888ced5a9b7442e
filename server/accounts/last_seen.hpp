#pragma once

#include <cstdint>
#include <optional>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"

// When a player was last seen, as their profile and their friends' lists tell it: the time of their last request
// that carried their login, to the minute.

namespace quorvel::server {

class ServerCore;
class Transaction;

/// Notes every player that a request signs in, in memory, and writes the notes to the accounts once a minute, in
/// one commit for all of them, and once more as the server stops: a player's requests cost no write of their own.
/// Each process of a database notes its own players.
void NoteLastSeen(ServerCore& core);
/// Writes that the player was seen at `at`, in ticks, unless a later sight is written already, as the notes are.
void WriteLastSeen(Transaction& db, PlayerIDType player, std::int64_t at);

/// When the player was last seen: their last noted request, or else their last sign-in, by which the accounts
/// noted before requests were are seen too; nothing when neither is known.
std::optional<DateTime> LastSeenOf(Transaction& db, PlayerIDType player);
/// What a list or a profile that read the player's last sight as `read`, perhaps kept from before, shows of it: the
/// later of that and the latest sight that a commit wrote since (`KeptReads::Seen`).
std::optional<DateTime> ShowLatestSight(Transaction& db, PlayerIDType player, std::optional<DateTime> read);
/// Asks ahead for what `LastSeenOf` reads, with the other reads of one request.
void LastSeenAhead(Transaction& db, PlayerIDType player);

}  // namespace quorvel::server
