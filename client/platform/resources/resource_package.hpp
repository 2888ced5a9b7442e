#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/foundation/core/bytes.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {

/// Where a small file lies inside a larger one.
struct PackedResource {
    std::string Path;
    std::string PackedFile;
    int Offset = 0;
    int Length = 0;

    void Fields(auto& io) {
        io("Length", Length);
        io("Offset", Offset);
        io("PackedFile", PackedFile);
        io("Path", Path);
    }
};

/// The table of packed files, which the map packer writes: all the pictures of a map share one file.
struct ResourcesCombined {
    static constexpr std::string_view kPath = "Maps/thumbnail_table.bin";

    std::vector<PackedResource> Rows;

    const PackedResource* Find(std::string_view path) const;
    void Fields(auto& io) { io("Rows", Rows); }
};

/// The files that come with the program, by paths such as "Maps/12.map".
class ResourcePackage {
public:
    /// The package that is installed beside the running program.
    ResourcePackage();
    explicit ResourcePackage(std::filesystem::path root) : _root(std::move(root)) {}

    /// Whether a file of this name is kept compressed.
    static bool IsCompressed(std::string_view path);

    /// The expanded content, or nothing for a file that is missing or unreadable. Throws when the package is damaged.
    std::optional<Bytes> TryRead(const std::string& path) const;
    /// For tools and tests, which have no caches. Throws when the map is not packaged.
    MapDetails ReadMap(MapIDType mapID) const;

private:
    std::optional<Bytes> TryReadFile(const std::string& path) const;
    std::optional<Bytes> TryReadPacked(const std::string& path, const PackedResource& row) const;
    const ResourcesCombined& Table() const;

    std::filesystem::path _root;
    mutable std::optional<ResourcesCombined> _table;
};

}  // namespace quorvel
