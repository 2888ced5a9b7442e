#pragma once

#include "shared/foundation/core/ids.hpp"

namespace quorvel::server {

class HandlerTable;
class Transaction;
struct ServerOptions;

/// The stars that the player gave the family of the map: 0 when they gave none, or when the map is not known.
int StarsGiven(const ServerOptions& options, Transaction& db, PlayerIDType player, MapIDType map);

/// What players say of the map families that the server has: stars, reviews and their creators' answers, reviews
/// found helpful, and favourite maps.
void AddMapFeedbackHandlers(HandlerTable& table);

}  // namespace quorvel::server
