#pragma once

#include <filesystem>
#include <fstream>
#include <span>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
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

}  // namespace quorvel::test
