#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {
struct MapDetails;
struct MapInfo2;
}  // namespace quorvel

namespace quorvel::server {

class ServerCore;
class Transaction;
struct ServerOptions;

/// The channel on which those who look after the maps hear that a map joined or left the maps waiting for review.
inline constexpr const char* kMapReviewChannel = "MapReview";

/// What the map designer asks of its maps, their visions and their families, and what map caches ask of maps in
/// development.
void AddMapHandlers(ServerCore& core);

/// A map that ships with the server, or one that a player designs. Throws `ServerException(ServerMapKeyNotFound)`.
std::shared_ptr<const MapDetails> AnyMap(const ServerOptions& options, Transaction& db, MapIDType mapID);

/// The maps that a player's profile shows: the public ones of the families they designed, and those they marked as
/// favourites to be shown there. Each by its newest public version.
struct MapsOnProfile {
    std::vector<MapInfo2> Created;
    std::vector<MapInfo2> Favourites;
};
MapsOnProfile MapsOnProfileOf(const ServerOptions& options, Transaction& db, PlayerIDType player);
/// Sends the first reads of `MapsOnProfileOf` ahead (`Transaction::Ahead`): those that every profile makes.
void ReadMapsOnProfileAhead(Transaction& db, PlayerIDType player);

}  // namespace quorvel::server
