#pragma once

#include <memory>
#include <optional>

#include "client/map/vision/format/svg_asset.hpp"
#include "engine/graphics/material.hpp"
#include "shared/foundation/core/bytes.hpp"

// The materials that the map is drawn with. Each is made once in a run and shared by every map.
namespace quorvel::MapMaterials {

/// A layer's sub-mesh. The vertex colour is the fill, and the first coordinate of the second texture channel picks
/// its pattern: 0 plain, 1 fog, and the players' patterns by their numbers.
std::shared_ptr<engine::Material> Layer(SVGAsset::SVGShader shader);
/// A material of its own for every layer of a 3D map, drawn as `Layer(shader)` with the terrain picture
/// "_TexturesTex" laid over its faces at the strength "_TextureAmount", from 0 to 1. Both may change while it is
/// drawn.
std::shared_ptr<engine::Material> ThreeDObject(SVGAsset::SVGShader shader,
                                               std::shared_ptr<const engine::Texture> terrain, float amount);
/// The terrain picture of these encoded bytes; a clear one of 2 by 2 pixels, which shows nothing, when there are
/// none or they are no picture.
std::shared_ptr<const engine::Texture> TerrainTexture(std::optional<ByteSpan> image);
/// Bonus links, over everything else of the map.
std::shared_ptr<engine::Material> BonusLinks();
/// Army numbers from the glyph atlas.
std::shared_ptr<engine::Material> ArmyNumbers();
/// The soft light around selected territories.
std::shared_ptr<engine::Material> Glow();
/// Plain vertex colours over the map: arrows, boxes, stars.
std::shared_ptr<engine::Material> Overlay();

}  // namespace quorvel::MapMaterials
