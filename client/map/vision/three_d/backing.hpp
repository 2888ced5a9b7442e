#pragma once

#include "client/map/vision/format/vantor_custom_vision.hpp"
#include "shared/protocol/map_design/map_design_metadata.hpp"

namespace quorvel {

/// The slab under a 3D map whose drawing has this size in SVG units, shaped by the design's terrain heightmap.
/// The top surface's vertices come first, then the twenty of the walls and the underside.
ThreeDMapBackingData TessellateBacking(const MapDesignMetadata& design, engine::Vector2 documentSize);

}  // namespace quorvel
