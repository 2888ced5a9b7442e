#include "server/games/maps/game_maps.hpp"

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "server/net/server_options.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/maps/map_info.hpp"

namespace quorvel::server {
namespace {

/// Maps never change under a file's name, so each is read once by the process.
struct MapCache {
    std::mutex Mutex;
    std::map<std::filesystem::path, std::shared_ptr<const MapDetails>> Maps;
};

MapCache& Cache() {
    static MapCache cache;
    return cache;
}

}  // namespace

std::optional<Bytes> ReadPacked(const ServerOptions& options, const std::string& path) {
    for (const std::filesystem::path& root : options.FileRoots) {
        std::ifstream file(root / path, std::ios::binary);
        if (file) {
            const Bytes packed{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            return CompressionUtility::DecompressBytes(packed);
        }
    }
    return std::nullopt;
}

std::shared_ptr<const MapDetails> FindMap(const ServerOptions& options, MapIDType mapID) {
    const std::string path = fmt::format("Maps/{}.map", mapID);
    for (const std::filesystem::path& root : options.FileRoots) {
        const std::filesystem::path file = root / path;
        {
            const std::scoped_lock lock(Cache().Mutex);
            if (const auto known = Cache().Maps.find(file); known != Cache().Maps.end()) {
                return known->second;
            }
        }
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error)) {
            continue;
        }
        const std::optional<Bytes> details = ReadPacked({.FileRoots = {root}}, path);
        if (!details) {
            continue;
        }
        auto map = std::make_shared<const MapDetails>(MapDetails::ReadChecked(*details));
        Require(map->ID == mapID, ErrorTypes::ServerMapKeyNotFound);
        const std::scoped_lock lock(Cache().Mutex);
        return Cache().Maps.emplace(file, std::move(map)).first->second;
    }
    return nullptr;
}

std::shared_ptr<const MapDetails> MapOf(const ServerOptions& options, MapIDType mapID) {
    std::shared_ptr<const MapDetails> map = FindMap(options, mapID);
    Require(map != nullptr, ErrorTypes::ServerMapKeyNotFound);
    return map;
}

std::vector<MapInfo> MapList(const ServerOptions& options) {
    const std::optional<Bytes> list = ReadPacked(options, "Maps/infos.bin");
    std::vector<MapInfo> maps;
    if (!list) {
        return maps;
    }
    BinaryIO reader = BinaryIO::Reader(*list);
    for (int left = reader.Read<int>(); left > 0; --left) {
        reader.Bare(maps.emplace_back());
    }
    return maps;
}

}  // namespace quorvel::server
