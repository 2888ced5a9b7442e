#pragma once

#include <memory>

#include "client/map/vision/format/svg_asset.hpp"
#include "engine/graphics/material.hpp"

// The materials that the map is drawn with. Each is made once in a run and shared by every map.
namespace quorvel::MapMaterials {

/// A layer's sub-mesh. The vertex colour is the fill, and the first coordinate of the second texture channel picks
/// its pattern: 0 plain, 1 fog, and the players' patterns by their numbers.
std::shared_ptr<engine::Material> Layer(SVGAsset::SVGShader shader);
/// Bonus links, over everything else of the map.
std::shared_ptr<engine::Material> BonusLinks();
/// Army numbers from the glyph atlas.
std::shared_ptr<engine::Material> ArmyNumbers();
/// The soft light around selected territories.
std::shared_ptr<engine::Material> Glow();
/// Plain vertex colours over the map: arrows, boxes, stars.
std::shared_ptr<engine::Material> Overlay();

}  // namespace quorvel::MapMaterials
