#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class BinaryIO;

/// Which territory each pixel of a map's picture shows, for painting the map in colours that the map's files do not
/// know, such as the clans that hold a war map's territories. The map maker packs it beside the map as
/// "Maps/<id>_territories.bin"; it has the pixels of the season picture, four times over, so that coasts and borders
/// come out smooth once the picture is shrunk.
struct TerritoryIndexImage {
    /// Two bytes a pixel cannot number more.
    static constexpr std::size_t kMostTerritories = 65535;

    int Width = 0;
    int Height = 0;
    /// The territories that the picture shows; a pixel's index is its place in this list plus one.
    std::vector<TerritoryIDType> Territories;
    /// Row by row from the top, two bytes a pixel, least significant first: 0 for sea and what lies between
    /// territories.
    Bytes Indexes;

    static std::string PathOf(MapIDType mapID);

    std::uint16_t IndexAt(int x, int y) const {
        const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + x) * 2;
        return static_cast<std::uint16_t>(Indexes[at] | (Indexes[at + 1] << 8));
    }
    /// The territory of a pixel, or none.
    std::optional<TerritoryIDType> TerritoryAt(int x, int y) const;

    void Fields(BinaryIO& io);
    /// Throws for a file whose sizes and indexes disagree.
    static TerritoryIndexImage Read(ByteSpan expanded);
    /// The same, of a picture written at `version`.
    static TerritoryIndexImage Read(ByteSpan expanded, std::uint16_t version);
};

}  // namespace quorvel
