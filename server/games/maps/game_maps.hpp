#pragma once

#include <memory>
#include <vector>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {
struct MapDetails;
struct MapInfo;
}  // namespace quorvel

namespace quorvel::server {

struct ServerOptions;

/// The maps that games are played on: those packed as "Maps/<id>.map" below the server's file roots, as the client
/// downloads them. Each is read once.
std::shared_ptr<const MapDetails> FindMap(const ServerOptions& options, MapIDType mapID);
/// Throws `ServerException(ServerMapKeyNotFound)`.
std::shared_ptr<const MapDetails> MapOf(const ServerOptions& options, MapIDType mapID);

/// The list of maps packed as "Maps/infos.bin", or nothing.
std::vector<MapInfo> MapList(const ServerOptions& options);

}  // namespace quorvel::server
