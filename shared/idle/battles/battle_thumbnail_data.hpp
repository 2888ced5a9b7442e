#pragma once

#include <cstdint>
#include <span>

#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

/// The small picture of a battle map on which each player's territories are painted: for every territory the
/// pixels it covers, as byte pairs (x, y): x is the column from the left, from 0, and y the row from the top, from
/// 1, as the texture's row Height - y counted from its bottom.
struct BattleThumbnailData {
    /// Pixels are single bytes, and the top row is 1.
    static constexpr int kLargestWidth = 256;
    static constexpr int kLargestHeight = 255;

    int Width = 0;
    int Height = 0;
    Dictionary<TerritoryIDType, Bytes> TerrPixels;

    /// The file "<map>_Data.bin": LZMA-compressed JSON. Throws for a file that is damaged, too large, or names a
    /// size beyond the largest.
    static BattleThumbnailData Parse(ByteSpan file);
    /// The same of the JSON text, as the game's built-in resources give it expanded.
    static BattleThumbnailData ParseText(ByteSpan text);
    Bytes Serialize() const;

    /// Paints a territory in `rgba` (four bytes a pixel, the top row first) of `Width` x `Height`. Pixels outside
    /// the picture are skipped; false for a territory that the data lacks, which paints nothing.
    bool DrawTerritory(std::span<std::uint8_t> rgba, TerritoryIDType territory, std::uint32_t color) const;
};

}  // namespace quorvel
