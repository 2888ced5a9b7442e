#pragma once

#include <cstdint>

#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {
struct TerritoryIndexImage;
}

namespace quorvel::server {

/// The land of a map that nobody holds, in the pictures that the server paints.
inline constexpr std::uint32_t kUnheldLandColor = 0x4a5868;

/// A map's picture painted from its territory picture, as a JPEG: each territory filled with its colour from `fills`
/// (0xRRGGBB; `unheld` where it has none), its edges a little darker, on a calm sea. Each side is the territory
/// picture's divided by `shrink`, each pixel the mean of `shrink` by `shrink` of the territory picture's, so that
/// coasts and borders are smooth.
Bytes PaintTerritories(const TerritoryIndexImage& territories, const Dictionary<TerritoryIDType, std::uint32_t>& fills,
                       int shrink, std::uint32_t unheld = kUnheldLandColor);

}  // namespace quorvel::server
