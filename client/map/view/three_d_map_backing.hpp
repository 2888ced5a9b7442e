#pragma once

#include "client/map/vision/format/vantor_custom_vision.hpp"
#include "engine/math/vector.hpp"

namespace quorvel {

namespace engine {
class Object;
}

/// The slab of ground under a 3D map, painted with its pictures, which tile it row by row.
namespace ThreeDMapBacking {

/// Under `parent`, for a map of `visionSize` in the drawing's units. Throws for a count of pictures other than none,
/// one, four or nine, or for one that cannot be read.
engine::Object& Create(const ThreeDMapBackingData& backing, engine::Vector2 visionSize, engine::Object& parent);

}  // namespace ThreeDMapBacking

}  // namespace quorvel
