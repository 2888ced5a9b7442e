#pragma once

#include <optional>

#include "server/store/store.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/maps/map_of_the_week.hpp"

// Each week players vote among a few of the server's map families; the one most voted for is the map of the next
// week. Weeks are counted from a fixed Monday, and a week's candidates follow from its number and the server's maps.

namespace quorvel::server {

struct ServerOptions;
class HandlerTable;

/// The week whose vote runs now.
int CurrentWeek();

/// What the community tab shows: last week, with the map that won its vote once it has one, and whether the player
/// voted this week. The week before the first is week 0, which has no data.
MapOfTheWeekCurrentWeek CurrentMapOfTheWeek(Transaction& db, const ServerOptions& options);
bool HasVotedThisWeek(Transaction& db, PlayerIDType player);

void AddMapOfTheWeekHandlers(HandlerTable& table);

}  // namespace quorvel::server
