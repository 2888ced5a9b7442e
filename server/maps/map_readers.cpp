#include "server/maps/map_readers.hpp"

#include "server/accounts/login_check.hpp"
#include "server/maps/map_files.hpp"
#include "server/maps/map_store.hpp"
#include "server/net/server_core.hpp"
#include "server/net/socket_connection.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel::server {
namespace {

/// The designed map whose drawings lie in the folder of the file, if it lies in one.
std::optional<MapIDType> DrawnMapOf(const ServerOptions& options, const std::filesystem::path& file) {
    std::error_code error;
    const std::filesystem::path drawings =
        std::filesystem::weakly_canonical(DrawingFile(options, MapIDType(0), 0).parent_path().parent_path(), error);
    if (error || file.parent_path().parent_path() != drawings) {
        return std::nullopt;
    }
    const std::optional<int> id = SharedUtility::TryParseInt(file.parent_path().filename().string());
    return id ? std::optional(MapIDType(*id)) : std::nullopt;
}

}  // namespace

bool MayReadMap(const MapDetails& map, std::optional<PlayerIDType> reader) {
    if (map.StateForClient != MapState::Development) {
        return true;
    }
    return reader && map.FamilyForClient && map.FamilyForClient->CreatedBy == *reader;
}

std::optional<PlayerIDType> UnsignedReader(const Call& call, Transaction& db) {
    return call.From.Socket ? call.From.Socket->Player() : CookiePlayer(db, call.From.Cookie);
}

void GuardMapFiles(ServerCore& core) {
    core.FileGuards.emplace_back([&core](const std::filesystem::path& file, std::string_view cookieHeader) {
        const std::optional<MapIDType> map = DrawnMapOf(core.Options, file);
        if (!map) {
            return true;
        }
        const std::optional<MapDetails> details =
            core.Db.Read([&](Transaction& db) { return DesignedMaps(db).FindDetails(*map); });
        return !details ||
               MayReadMap(*details, details->StateForClient == MapState::Development ? SocketPlayer(core, cookieHeader)
                                                                                     : std::nullopt);
    });
}

}  // namespace quorvel::server
