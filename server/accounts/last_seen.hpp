#pragma once

#include <optional>
#include <string_view>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"

// When a player was last seen, as their profile and their friends' lists tell it: the time of their last request
// that carried their login, to the minute.

namespace quorvel::server {

class Column;
class ServerCore;

/// Notes every player that a request signs in, in memory, and writes the notes to the accounts once a minute, in
/// one commit for all of them, and once more as the server stops: a player's requests cost no write of their own.
/// Each process of a database notes its own players.
void NoteLastSeen(ServerCore& core);

/// What tells when the player of the accounts' row `a` was last seen, two columns for a statement's SELECT: their
/// last noted request, and their last sign-in, by which the accounts noted before requests were are seen too.
inline constexpr std::string_view kLastSeenColumns =
    "a.last_seen, (SELECT MAX(COALESCE(t.last_used, t.created)) FROM login_tokens t WHERE t.account = a.id)";
/// When the player was last seen, from the two columns of `kLastSeenColumns`; nothing when neither is known.
std::optional<DateTime> LastSeenFrom(const Column& noted, const Column& signedIn);

}  // namespace quorvel::server
