#pragma once

#include <span>

#include "client/map/vision/format/svg_asset.hpp"
#include "engine/math/color.hpp"

namespace quorvel {

namespace engine {
class Object;
}

/// A soft light along the outlines of territories, fading outwards.
namespace TerritoryGlow {

/// Under `parent`, whose position is `offset` in the world. Throws for no objects.
engine::Object& Create(std::span<const SVGObject* const> objects, engine::Object& parent, engine::Vector2 offset,
                       const engine::Color& color, float width, int renderQueue);

/// Makes a glow's band `factor` times as wide as it was made, its inner edge staying on the outlines.
void Widen(engine::Object& glow, float factor);

}  // namespace TerritoryGlow

}  // namespace quorvel
