#pragma once

#include <string>

#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/containers.hpp"
#include "tools/mappack/map_source.hpp"

namespace quorvel::mappack {

/// The map's pictures as JPEG by their resource paths, in the order in which they are packed: the small one, one for
/// each distribution, and the big one. They have twice the pixels of their `Thumbnail`, to stay sharp on dense screens.
KeyValueList<std::string, Bytes> PaintThumbnails(const MapSource& source);

/// A battle map's small picture as PNG, and the pixels of each territory in it (the battle picture data file), for
/// the rows of the Idle battle panel.
struct BattlePictures {
    Bytes BaselinePng;
    Bytes Data;
};
BattlePictures PaintBattlePictures(const MapSource& source);

/// A small region of the map as one player sees it under each fog level, as JPEG by their resource paths
/// ("FogImages/" and the level's name), for the page where a game's fog is chosen.
KeyValueList<std::string, Bytes> PaintFogPictures(const MapSource& source);

}  // namespace quorvel::mappack
