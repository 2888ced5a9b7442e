#include "client/platform/resources/resource_package.hpp"

#include <algorithm>
#include <system_error>

#include "engine/services/files.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/core/logging.hpp"

namespace quorvel {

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
    std::optional<Bytes> content = TryReadFile(row ? row->PackedFile : path);
    if (content && row) {
        Assert::Fatal(row->Offset >= 0 && row->Length >= 0 && row->Length <= std::ssize(*content) - row->Offset,
                      "{} lies outside {}", path, row->PackedFile);
        content = Bytes(content->begin() + row->Offset, content->begin() + row->Offset + row->Length);
    }
    return content && IsCompressed(path) ? CompressionUtility::DecompressBytes(*content) : content;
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
        const std::optional<Bytes> file = TryReadFile(std::string(ResourcesCombined::kPath));
        _table = file ? DeserializeBinaryHelper<ResourcesCombined>(CompressionUtility::DecompressBytes(*file))
                      : ResourcesCombined();
    }
    return *_table;
}

}  // namespace quorvel
