#pragma once

#include <cstdint>

#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {
struct TerritoryIndexImage;
}

namespace quorvel::server {

class ServerCore;

/// The picture of a clan war season: its war map with each territory in the colour of the clan that holds it. It
/// is drawn from the territory picture that the map maker packs beside the map, outside the store's writer, once
/// the territories have changed hands, and each drawing is a new file named by the season's next `ThumbnailRev`.
class SeasonPicture {
public:
    /// The season's picture as a JPEG at the size of `ClanWar.MakeThumbnail`: the territory picture halved, each of
    /// its pixels a quarter of one, so that coasts and borders are smooth. `held` gives each held territory its
    /// clan's colour, 0xRRGGBB.
    static Bytes Paint(const TerritoryIndexImage& territories, const Dictionary<TerritoryIDType, std::uint32_t>& held);

    /// Draws the season again if its territories changed since it was drawn last, and raises its revision. Does
    /// nothing when its map has no territory picture, so that the season's page goes on showing the war map.
    static void Redraw(ServerCore& core, int war);
};

}  // namespace quorvel::server
