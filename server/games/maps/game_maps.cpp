#include "server/games/maps/game_maps.hpp"

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "server/net/server_options.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/maps/map_info.hpp"

namespace quorvel::server {
namespace {

/// Maps never change under a file's name, so each is read once by the process: by its number, then by the file root
/// that it was found below, so that a look-up builds no path.
struct MapCache {
    std::mutex Mutex;
    std::unordered_map<MapIDType, std::vector<std::pair<std::string, std::shared_ptr<const MapDetails>>>> Maps;

    std::shared_ptr<const MapDetails> Find(MapIDType mapID, const std::filesystem::path& root) const {
        if (const auto known = Maps.find(mapID); known != Maps.end()) {
            for (const auto& [below, map] : known->second) {
                if (below == root.native()) {
                    return map;
                }
            }
        }
        return nullptr;
    }
};

MapCache& Cache() {
    static MapCache cache;
    return cache;
}

/// The list of packed maps as expanded from one file, kept while the file holds the same bytes: every full profile,
/// map page and list of maps walks it, and expanding it again each time made a profile's read three to four times as
/// slow. Reading the file again for every request to compare its bytes cost a latest turn's read a share of its own,
/// so a file whose status has settled is taken as unchanged while its status stays: a change of its bytes, in place
/// or by a file put in its stead, changes its inode, size or change time, which nobody can set. Within one tick of
/// the file system's clock of its last change a write may leave all three, so until then its bytes are compared.
struct ListCache {
    struct Status {
        ino_t Inode = 0;
        off_t Size = -1;
        std::timespec Changed{};
        std::timespec Written{};

        bool operator==(const Status& other) const {
            const auto same = [](const std::timespec& a, const std::timespec& b) {
                return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
            };
            return Inode == other.Inode && Size == other.Size && same(Changed, other.Changed) &&
                   same(Written, other.Written);
        }
    };
    struct Expanded {
        Bytes Packed;
        std::shared_ptr<const std::vector<MapInfo>> Maps;
        Status Seen;
        /// Whether the file had last changed well before it was read, so that its status tells its bytes.
        bool Settled = false;
    };
    std::mutex Mutex;
    std::map<std::filesystem::path, Expanded> Lists;
};

/// Longer than any file system's clock takes to tick.
constexpr std::chrono::seconds kSettledAfter{2};

std::optional<ListCache::Status> StatusOf(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return ListCache::Status{
        .Inode = status.st_ino, .Size = status.st_size, .Changed = status.st_ctim, .Written = status.st_mtim};
}

bool SettledBy(const ListCache::Status& status, std::chrono::system_clock::time_point read) {
    const auto changed =
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(status.Changed.tv_sec) + std::chrono::nanoseconds(status.Changed.tv_nsec)));
    return changed + kSettledAfter < read;
}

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
    for (const std::filesystem::path& root : options.FileRoots) {
        {
            const std::scoped_lock lock(Cache().Mutex);
            if (std::shared_ptr<const MapDetails> known = Cache().Find(mapID, root)) {
                return known;
            }
        }
        const std::string path = fmt::format("Maps/{}.map", mapID);
        const std::filesystem::path file = root / path;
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
        // Another reader may have read it meanwhile: the first kept stays, so that every game shares one.
        if (std::shared_ptr<const MapDetails> known = Cache().Find(mapID, root)) {
            return known;
        }
        Cache().Maps[mapID].emplace_back(root.native(), map);
        return map;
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
        const std::optional<ListCache::Status> status = StatusOf(path);
        if (!status) {
            continue;
        }
        {
            const std::scoped_lock lock(Lists().Mutex);
            if (const auto known = Lists().Lists.find(path);
                known != Lists().Lists.end() && known->second.Settled && known->second.Seen == *status) {
                return known->second.Maps;
            }
        }
        const auto read = std::chrono::system_clock::now();
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            continue;
        }
        Bytes packed(static_cast<std::size_t>(status->Size));
        file.read(reinterpret_cast<char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
        packed.resize(static_cast<std::size_t>(file.gcount()));
        // The file may have grown since its status was taken.
        packed.insert(packed.end(), std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        const bool settled = packed.size() == static_cast<std::size_t>(status->Size) && SettledBy(*status, read);
        {
            const std::scoped_lock lock(Lists().Mutex);
            if (const auto known = Lists().Lists.find(path);
                known != Lists().Lists.end() && known->second.Packed == packed) {
                known->second.Seen = *status;
                known->second.Settled = settled;
                return known->second.Maps;
            }
        }
        auto maps =
            std::make_shared<const std::vector<MapInfo>>(ReadMapList(CompressionUtility::DecompressBytes(packed)));
        const std::scoped_lock lock(Lists().Mutex);
        Lists().Lists.insert_or_assign(
            path, ListCache::Expanded{.Packed = std::move(packed), .Maps = maps, .Seen = *status, .Settled = settled});
        return maps;
    }
    return kNone;
}

}  // namespace quorvel::server
