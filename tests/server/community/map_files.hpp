#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/map/territory_index_image.hpp"
#include "shared/protocol/maps/map_info.hpp"

namespace quorvel::test {

/// Writes a file below the server's files, packed as the map maker packs it.
inline void WritePacked(const std::filesystem::path& file, const Bytes& content) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    const Bytes packed = CompressionUtility::CompressBytes(content);
    out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
}

/// The list of the server's maps.
inline void WriteMapList(const std::filesystem::path& files, std::span<const MapInfo> maps) {
    BinaryIO list = BinaryIO::Writer();
    list.Write(static_cast<int>(maps.size()));
    for (MapInfo map : maps) {
        list.Bare(map);
    }
    WritePacked(files / "Maps" / "infos.bin", list.TakeBytes());
}

/// The territory picture of a map, as the map maker ships it, drawn as bands: each territory a band of `band` columns
/// and `landRows` rows in the map's order, and `seaRows` rows of sea below them all.
inline void WriteBandedTerritoryPicture(const std::filesystem::path& files, MapIDType id, const MapDetails& map,
                                        int band, int landRows, int seaRows) {
    TerritoryIndexImage image{.Width = band * static_cast<int>(map.Territories.size()), .Height = landRows + seaRows};
    std::ranges::copy(Keys(map.Territories), std::back_inserter(image.Territories));
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x) {
            const int index = y < landRows ? 1 + x / band : 0;
            image.Indexes.push_back(static_cast<std::uint8_t>(index & 0xff));
            image.Indexes.push_back(static_cast<std::uint8_t>(index >> 8));
        }
    }
    WritePacked(files / TerritoryIndexImage::PathOf(id), SerializeBinaryHelper(image));
}

}  // namespace quorvel::test
