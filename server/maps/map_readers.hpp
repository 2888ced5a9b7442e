#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "shared/foundation/core/ids.hpp"

// Who reads a map that a player designs. While it is in development it is its designer's alone: its details, its
// background images, its drawing's file and its place as the newest version of its family. Once it leaves development
// it is read as the games and the reviewers that use it need.

namespace quorvel {
struct MapDetails;
}  // namespace quorvel

namespace quorvel::server {

class ServerCore;
class Transaction;
struct Call;

/// Whether `reader` may read the map's version: its designer always, everyone once it has left development.
bool MayReadMap(const MapDetails& map, std::optional<PlayerIDType> reader);

/// The reader of a request that carries no login record: the player of the socket that carried it, or of the
/// "AuthToken" cookie of the post, if any.
std::optional<PlayerIDType> UnsignedReader(const Call& call, Transaction& db);

/// Serves a drawing's file of a map in development only to a request whose "AuthToken" cookie names its designer.
void GuardMapFiles(ServerCore& core);

}  // namespace quorvel::server
