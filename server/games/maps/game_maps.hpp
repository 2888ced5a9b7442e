#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/bytes.hpp"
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

/// A file that the map packer compressed, expanded, from the first of the file roots that has it.
std::optional<Bytes> ReadPacked(const ServerOptions& options, const std::string& path);

/// The list of maps packed as "Maps/infos.bin" in the first of the file roots that has it, or nothing. Expanded again
/// only once the file changes.
std::shared_ptr<const std::vector<MapInfo>> MapList(const ServerOptions& options);

}  // namespace quorvel::server
