#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/platform/openers/opener.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {
struct GameTemplateInfo;
struct BonusDetails;
struct MapDetails;
}  // namespace quorvel

/// Maps and their pages: `Open::MapPage(Stack(), familyID)`.
namespace quorvel::Open {

inline constexpr Opener<MapFamilyIDType> MapPage{"The map's page"};

inline constexpr Opener<MapIDType> MapPreview{"The map preview"};

/// The same for a map at hand, whose bonuses are worth what a game makes of them: the text of each bonus's value.
inline constexpr Opener<std::shared_ptr<const MapDetails>, std::function<std::string(const BonusDetails&)>>
    MapPreviewOf{"The map preview"};

/// The templates that a level-up has unlocked, in the order the server gave them.
inline constexpr Opener<std::vector<GameTemplateInfo>> TemplatesUnlocked{"The templates you unlocked"};

/// The maps that the signed-in player designs.
inline constexpr Opener<> MyMaps{"Your maps"};

/// The stars, review and favourites that a signed-in player gives a map, as at the end of a game on it.
inline constexpr Opener<MapFamilyIDType> RateMap{"Rating this map"};

inline constexpr Opener<int /*week*/> MapOfTheWeek{"The map of the week"};

/// The designer on one version of a map, after asking whether to design it in 3-D.
inline constexpr Opener<MapDetails> DesignMapVersion{"The map designer"};

}  // namespace quorvel::Open
