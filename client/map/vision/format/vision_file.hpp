#pragma once

#include <cstdint>
#include <memory>

#include "client/map/vision/format/vantor_custom_vision.hpp"
#include "shared/foundation/core/bytes.hpp"

// The form in which tessellated maps are packaged, downloaded and stored, before compression.

namespace quorvel {

/// From this version on, a 3D map can have any number of backing pictures; before it, exactly one.
inline constexpr std::uint8_t kCurrentVisionVersion = 3;

/// The data does not say which type it holds. Throws when it is damaged; in a vision that it returns, all numbers
/// are finite and all ranges and indices lie within their meshes. Install it as `VisionCacheManager`'s `ReadVision`.
std::shared_ptr<const VantorCustomVision> GetVantorCustomVision(ByteSpan data, MapVisionType type);

/// Writes the layers in the order of their names. Throws for a vision that the form has no room for.
Bytes WriteVision(const VantorCustomVision& vision, std::uint8_t version = kCurrentVisionVersion);

}  // namespace quorvel
