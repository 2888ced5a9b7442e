#pragma once

#include <cstdint>

// The Idle mode's enumerations that travel in messages.

namespace quorvel {

enum class KelvPowerType : std::int32_t {
    AdvanceTimeHour = 1,
    SuperchargeArmyCamp5m,
    SuperchargeMine5m,
    FreeCache,
    MarketRaid50,
    RemoveFog25,
    InspireMercenaries,
    SkipLevel,
    MultiLevel,
};

enum class KelvArtifactRarity : std::int32_t { Poor, Common, Uncommon, Rare, Epic, Legendary, Insane };

// Messages only carry the numbers of these two; their members belong with the catalogues of the Idle mode.
enum class KelvArtifactID : std::int32_t;
enum class KelvResourceType : std::int32_t;

}  // namespace quorvel
