#pragma once

#include <memory>
#include <optional>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {
struct MapDetails;
}  // namespace quorvel

namespace quorvel::server {

class HandlerTable;
class Transaction;
struct ServerOptions;

/// What the map designer asks of its maps, their visions and their families, and what map caches ask of maps in
/// development.
void AddMapHandlers(HandlerTable& table);

/// A map that ships with the server, or one that a player designs. Throws `ServerException(ServerMapKeyNotFound)`.
std::shared_ptr<const MapDetails> AnyMap(const ServerOptions& options, Transaction& db, MapIDType mapID);

}  // namespace quorvel::server
