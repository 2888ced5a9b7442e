#pragma once

#include <cstdint>

#include "shared/model/map/map_details.hpp"

namespace quorvel {

enum class Wants3dMapsMode : std::int32_t { Off, On, SmallMapsOnly };

/// The player's choices of how the application looks. They follow whoever is signed in.
namespace DisplayOptions {

bool StackTabsEnabled();
void SetStackTabsEnabled(bool enabled);

Wants3dMapsMode Wants3dMaps();
void SetWants3dMaps(Wants3dMapsMode mode);
/// Decides for the next map that is opened, and no other.
void Override3dMapsForNextCall(bool enable);

/// The kind of drawing to show for the map, or for any map when given null.
MapVisionType VisionTypeFor(const MapDetails* mapOpt);

}  // namespace DisplayOptions

}  // namespace quorvel
