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

/// The list of packed maps as expanded from one file, kept while the file holds the same bytes: every full profile,
/// map page and list of maps walks it, and expanding it again each time made a profile's read three to four times as
/// slow.
struct ListCache {
    struct Expanded {
        Bytes Packed;
        std::shared_ptr<const std::vector<MapInfo>> Maps;
    };
    std::mutex Mutex;
    std::map<std::filesystem::path, Expanded> Lists;
};

ListCache& Lists() {
    static ListCache cache;
    return cache;
}

std::vector<MapInfo> ReadMapList(const Bytes& list) {
    BinaryIO reader = BinaryIO::Reader(list);
    std::vector<MapInfo> maps;
    for (int left = reader.Read<int>(); left > 0; --left) {
        reader.Bare(maps.emplace_back());
    }
    return maps;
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

std::shared_ptr<const std::vector<MapInfo>> MapList(const ServerOptions& options) {
    static const auto kNone = std::make_shared<const std::vector<MapInfo>>();
    for (const std::filesystem::path& root : options.FileRoots) {
        const std::filesystem::path path = root / "Maps" / "infos.bin";
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            continue;
        }
        Bytes packed{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        {
            const std::scoped_lock lock(Lists().Mutex);
            if (const auto known = Lists().Lists.find(path);
                known != Lists().Lists.end() && known->second.Packed == packed) {
                return known->second.Maps;
            }
        }
        auto maps =
            std::make_shared<const std::vector<MapInfo>>(ReadMapList(CompressionUtility::DecompressBytes(packed)));
        const std::scoped_lock lock(Lists().Mutex);
        Lists().Lists.insert_or_assign(path, ListCache::Expanded{.Packed = std::move(packed), .Maps = maps});
        return maps;
    }
    return kNone;
}

}  // namespace quorvel::server
