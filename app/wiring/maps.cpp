#include "app/wiring/wiring.hpp"
#include "client/map/vision/built_in_vision.hpp"
#include "client/map/vision/format/vision_file.hpp"
#include "client/shell/display_options.hpp"
#include "shared/viewmodels/caches/vision_cache.hpp"

namespace quorvel::Wiring {

void WireMaps() {
    VisionCacheManager::Init({.VantorVisionType = DisplayOptions::VisionTypeFor,
                              .ReadVision = GetVantorCustomVision,
                              .MakeBuiltInVision = MakeBuiltInVision});
}

}  // namespace quorvel::Wiring
