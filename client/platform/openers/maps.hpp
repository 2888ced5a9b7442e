#pragma once

#include <vector>

#include "client/platform/openers/opener.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {
struct GameTemplateInfo;
struct MapDetails;
}  // namespace quorvel

/// Maps and their pages: `Open::MapPage(Stack(), familyID)`.
namespace quorvel::Open {

inline constexpr Opener<MapFamilyIDType> MapPage{"The map's page"};

inline constexpr Opener<MapIDType> MapPreview{"The map preview"};

/// The templates that a level-up has unlocked, in the order the server gave them.
inline constexpr Opener<std::vector<GameTemplateInfo>> TemplatesUnlocked{"The templates you unlocked"};

inline constexpr Opener<> MapDesigner{"The map designer"};

inline constexpr Opener<int /*week*/> MapOfTheWeek{"The map of the week"};

/// The designer on one version of a map, after asking whether to design it in 3-D.
inline constexpr Opener<MapDetails> DesignMapVersion{"The map designer"};

}  // namespace quorvel::Open
