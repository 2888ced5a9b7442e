#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "shared/foundation/core/bytes.hpp"

namespace quorvel {

class BinaryIO;

/// A grey image that gives a 3D map its relief. Reading refuses one whose pixels do not fill its size.
struct MapDesignHeightmapMetadata {
    /// The depth that the pixel value 255 stands for.
    float MaxHeight = 0;
    /// A byte for each pixel, row by row from the top left.
    std::optional<Bytes> PixelData;
    int Width = 0;
    int Height = 0;

    /// False for a heightmap with nothing to sample, which counts as flat.
    bool HasPixels() const { return PixelData && Width > 0 && Height > 0; }
    /// Beyond an edge, the edge's pixel repeats.
    std::uint8_t GetPixel(int x, int y) const;

    void Fields(BinaryIO& io);
    bool operator==(const MapDesignHeightmapMetadata&) const = default;
};

/// What is kept about a map's 3D look beside its details.
struct MapDesignMetadata {
    // The limits that the map designer keeps to.
    static constexpr int MaxTextureSize = 2048;
    static constexpr int MaxByteArraySize = 2'000'000;
    static constexpr float MaxLengthThreshold = 30;
    static constexpr float MinLengthThreshold = 2;
    static constexpr float MaxHeightmapHeight = 10;
    static constexpr int MaxTextureStrength = 50;

    /// Encoded pictures for the backing. They are fetched apart and do not travel with the record.
    std::optional<std::vector<Bytes>> BackgroundImageOpt;
    /// Lifts the territories and bonus links.
    std::optional<MapDesignHeightmapMetadata> MainHeightmapOpt;
    /// Shapes the ground under them.
    std::optional<MapDesignHeightmapMetadata> TerrainHeightmapOpt;
    std::optional<Bytes> TerrainTextureImageOpt;
    /// In percent.
    std::uint8_t TerrainTextureStrength = 0;
    float MainTessellationLengthThreshold = 0;
    float BackingTessellationLengthThreshold = 0;

    /// The cell size of the grid inside filled shapes, and of the ground's grid. Absent when there is to be no grid,
    /// and never below the designer's minimum, so that a stored value cannot ask for a grid without end.
    std::optional<float> MainGridLength() const;
    std::optional<float> BackingGridLength() const;

    void Fields(BinaryIO& io);
    bool operator==(const MapDesignMetadata&) const = default;
};

}  // namespace quorvel
