#pragma once

#include <memory>
#include <optional>

#include "client/map/vision/format/vantor_custom_vision.hpp"
#include "engine/graphics/bitmap.hpp"
#include "engine/math/color.hpp"
#include "engine/ui/theme.hpp"
#include "shared/protocol/map_design/map_design_metadata.hpp"
#include "shared/protocol/map_design/svg_map_commands.hpp"

namespace quorvel {

/// The water that the built-in maps are drawn to lie in.
inline constexpr engine::Color kSeaColor = engine::Theme::kSea;

/// Built-in maps come with a 2D vision and with their drawing commands, from which this makes the other types on the
/// device. Install it as `VisionCacheManager`'s `MakeBuiltInVision`.
std::shared_ptr<const VantorCustomVision> MakeBuiltInVision(const MapDetails& map, ByteSpan drawing,
                                                            MapVisionType type);
/// The same with the 3D settings of a design: its heightmaps and terrain picture, and its ground pictures when it
/// has any rather than the painted sea.
std::shared_ptr<const VantorCustomVision> MakeBuiltInVisionOfDesign(const MapDetails& map, ByteSpan drawing,
                                                                    MapVisionType type, MapDesignMetadata design);

/// A map's picture drawn from its drawing commands over the sea, as large as fits within `box`: for a map of which
/// there is no painted picture. Nothing for a drawing that cannot be read or drawn.
std::optional<engine::Bitmap> PaintMapPicture(ByteSpan drawing, engine::Vector2Int box);

}  // namespace quorvel
