/*
 * Reads and writes the settings of a map's 3D look, and answers questions about its relief and
 * grids. Heightmaps are checked once their fields are read, and pixel lookups clamp to the edges.
 * Grid thresholds stay as stored and are raised to the minimum only when a length is asked for.
 */
#include "shared/protocol/map_design/map_design_metadata.hpp"

#include <algorithm>
#include <stdexcept>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/fuzz_seeds.hpp"
#include "shared/protocol/map_design/finite_fields.hpp"

namespace quorvel {
namespace {

void Validate(const MapDesignHeightmapMetadata& heightmap) {
    const auto& [maxHeight, pixels, width, height] = heightmap;
    // The product is taken in 64 bits, as 50000 by 50000 would overflow an int. Negative sizes are
    // refused first, since two of them would multiply to a positive one. Spare pixels are
    // accepted.
    if (width < 0 || height < 0 || (pixels && std::ssize(*pixels) < std::int64_t{width} * height)) {
        throw FormatError(fmt::format("A heightmap's pixels do not fill its size of {} by {}", width, height));
    }
}

std::optional<float> GridLength(float threshold) {
    // A threshold of 0 or less means no grid; 0.5 becomes 2, and 5 stays 5.
    if (threshold > 0) {
        return std::max(threshold, MapDesignMetadata::MinLengthThreshold);
    }
    return std::nullopt;
}

}  // namespace

std::uint8_t MapDesignHeightmapMetadata::GetPixel(int x, int y) const {
    // Also guards the clamps below, whose upper bound would be -1 for an empty size.
    if (HasPixels()) {
        const std::int64_t row = std::clamp(y, 0, Height - 1);
        // At 4 by 3 pixels, x=9 and y=-1 give row 0, column 3 and so index 3.
        const auto index = static_cast<std::size_t>(row * Width + std::clamp(x, 0, Width - 1));
        if (index < PixelData->size()) {
            return (*PixelData)[index];
        }
    }
    throw std::out_of_range(fmt::format("Out of range at {},{}, size={} {} len={}", x, y, Width, Height,
                                        PixelData ? PixelData->size() : 0));
}

void MapDesignHeightmapMetadata::Fields(BinaryIO& io) {
    io("Height", Height);
    FiniteFields(io, MaxHeight);
    io("PixelData", PixelData);
    io("Width", Width);
    // Waits until all fields are in, because the check compares the pixels with both Width and
    // Height.
    if (io.IsReading()) {
        Validate(*this);
    }
}

std::optional<float> MapDesignMetadata::MainGridLength() const {
    return GridLength(MainTessellationLengthThreshold);
}

std::optional<float> MapDesignMetadata::BackingGridLength() const {
    return GridLength(BackingTessellationLengthThreshold);
}

void MapDesignMetadata::Fields(BinaryIO& io) {
    if (io.IsReading()) {
        // Taken before any field is read, so that the kept bytes start at the beginning of the
        // record.
        const ByteSpan record = io.Unread();
        FuzzSeeds::Keep("map_design", {reinterpret_cast<const char*>(record.data()), record.size()});
    }
    FiniteFields(io, BackingTessellationLengthThreshold);
    io("MainHeightmapOpt", MainHeightmapOpt);
    FiniteFields(io, MainTessellationLengthThreshold);
    io("TerrainHeightmapOpt", TerrainHeightmapOpt);
    io("TerrainTextureImageOpt", TerrainTextureImageOpt);
    io("TerrainTextureStrength", TerrainTextureStrength);
}

}  // namespace quorvel
