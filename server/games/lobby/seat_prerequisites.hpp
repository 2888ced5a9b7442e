#pragma once

#include "server/games/hosted/hosted_game.hpp"
#include "server/store/store.hpp"
#include "shared/model/settings/open_seat_prerequisite.hpp"

namespace quorvel::server {

struct Account;

/// The player's record as the prerequisites of open seats measure it, from what this server keeps. Move speeds and
/// coin games are not kept, so they count as none.
PlayerPrerequisiteData PrerequisiteDataOf(Transaction& db, const Account& account);

/// Throws `ServerException(DoNotMeetPrerequisite)` unless the player meets every prerequisite that the game's host set
/// for its open seats.
void RequireOpenSeatPrerequisites(Transaction& db, const HostedGame& game, const Account& account);

}  // namespace quorvel::server
