/*
 * Names level files by id and revision and turns one from the game's resources into the text of
 * its XML document. ReadLocal builds its path with FilePath, checks the size, then reads and
 * decompresses, so a file over the limit is refused before its bytes are loaded.
 */
#include "shared/idle/levels/kelv_old_levels.hpp"

#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/idle/saves/kelv_level_xml.hpp"

namespace quorvel::KelvOldLevels {

std::string FilePath(KelvLevelIDType levelID, int revision) {
    return fmt::format("OldKelvLevels/{}_{}.bin", levelID.GetValue(), revision);
}

std::optional<std::string> ReadLocal(const std::filesystem::path& resources, KelvLevelIDType levelID, int revision) {
    const std::filesystem::path file = resources / FilePath(levelID, revision);
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    // An error of any kind from the size query, not just a missing file, ends as "no such file".
    if (error) {
        return std::nullopt;
    }
    if (size > MaxFileSize) {
        throw FormatError(fmt::format("The level file {} is {} bytes, more than {}", file.string(), size, MaxFileSize));
    }
    std::ifstream in(file, std::ios::binary);
    const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) {
        throw FormatError("Cannot read the level file " + file.string());
    }
    // The second cap is for the document once unpacked, since MaxFileSize bounds just the
    // compressed bytes.
    const Bytes xml = CompressionUtility::DecompressBytes(bytes, KelvLevelSerialization::MaxDocumentSize);
    return std::string(xml.begin(), xml.end());
}

}  // namespace quorvel::KelvOldLevels
