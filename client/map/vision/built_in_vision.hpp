#pragma once

#include <memory>

#include "client/map/vision/format/vantor_custom_vision.hpp"
#include "engine/math/color.hpp"
#include "engine/ui/theme.hpp"
#include "shared/protocol/map_design/svg_map_commands.hpp"

namespace quorvel {

/// The water that the built-in maps are drawn to lie in.
inline constexpr engine::Color kSeaColor = engine::Theme::kSea;

/// Built-in maps come with a 2D vision and with their drawing commands, from which this makes the other types on the
/// device. Install it as `VisionCacheManager`'s `MakeBuiltInVision`.
std::shared_ptr<const VantorCustomVision> MakeBuiltInVision(const MapDetails& map, ByteSpan drawing,
                                                            MapVisionType type);

}  // namespace quorvel
