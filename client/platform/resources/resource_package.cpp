/*
 * Reads packaged files, either whole from below the root directory or as a slice of a larger file.
 * TryRead asks the table first: a row leads to the packed file, and no row to a file of that path.
 * Either way the ending of the requested path, not of the packed file, decides whether the bytes
 * are expanded.
 */
#include "client/platform/resources/resource_package.hpp"

#include <algorithm>
#include <system_error>

#include "engine/services/files.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/core/logging.hpp"

namespace quorvel {

// Searches the rows in order, so the first of two equal paths wins. The pointer leads into Rows
// and holds only while they stay unchanged.
const PackedResource* ResourcesCombined::Find(std::string_view path) const {
    const auto row = std::ranges::find(Rows, path, &PackedResource::Path);
    return row == Rows.end() ? nullptr : &*row;
}

ResourcePackage::ResourcePackage() : _root(engine::ResourceDirectory()) {}

bool ResourcePackage::IsCompressed(std::string_view path) {
    return path.ends_with(".bin") || path.ends_with(".map") || path.ends_with(".vision");
}

std::optional<Bytes> ResourcePackage::TryRead(const std::string& path) const {
    const PackedResource* row = Table().Find(path);
    const std::optional<Bytes> content = row ? TryReadPacked(path, *row) : TryReadFile(path);
    return content && IsCompressed(path) ? CompressionUtility::DecompressBytes(*content) : content;
}

std::optional<Bytes> ResourcePackage::TryReadPacked(const std::string& path, const PackedResource& row) const {
    // Only the row's own bytes are read: a packed file holds many, such as every thumbnail of a map.
    const std::filesystem::path file = _root / row.PackedFile;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) {
        LoggingVM::Log("Resources", "Done loading {}, err={}", file.string(), error.message());
        return std::nullopt;
    }
    // Negative numbers are ruled out before the casts, and the offset is capped at the size so
    // that the subtraction cannot wrap. In a file of 100 bytes, offset 90 passes with length 10
    // but not 11. Offset 120 with length 0 is caught only by the last test.
    Assert::Fatal(row.Offset >= 0 && row.Length >= 0 &&
                      static_cast<std::uintmax_t>(row.Length) <= size - std::min<std::uintmax_t>(size, row.Offset) &&
                      static_cast<std::uintmax_t>(row.Offset) <= size,
                  "{} lies outside {}", path, row.PackedFile);
    try {
        return engine::ReadFilePart(file, static_cast<std::uint64_t>(row.Offset), static_cast<std::size_t>(row.Length));
    } catch (const std::system_error& failure) {
        LoggingVM::Log("Resources", "Done loading {}, err={}", file.string(), failure.what());
        return std::nullopt;
    }
}

MapDetails ResourcePackage::ReadMap(MapIDType mapID) const {
    const std::optional<Bytes> details = TryRead(fmt::format("Maps/{}.map", mapID));
    Assert::Fatal(details.has_value(), "Map {} is not packaged in {}", mapID, _root.string());
    return MapDetails::ReadChecked(*details);
}

std::optional<Bytes> ResourcePackage::TryReadFile(const std::string& path) const {
    const std::filesystem::path file = _root / path;
    LoggingVM::Log("Resources", "Attempting to load {}", file.string());
    try {
        return engine::ReadWholeFile(file);
    } catch (const std::system_error& error) {
        LoggingVM::Log("Resources", "Done loading {}, err={}", file.string(), error.what());
        return std::nullopt;
    }
}

const ResourcesCombined& ResourcePackage::Table() const {
    if (!_table) {
        // Goes straight to TryReadFile, because TryRead would ask for this table again without
        // end; the bytes are therefore expanded here. A missing table is remembered as an empty
        // one, so every path then leads to a file of its own.
        const std::optional<Bytes> file = TryReadFile(std::string(ResourcesCombined::kPath));
        _table = file ? DeserializeBinaryHelper<ResourcesCombined>(CompressionUtility::DecompressBytes(*file))
                      : ResourcesCombined();
    }
    return *_table;
}

}  // namespace quorvel
