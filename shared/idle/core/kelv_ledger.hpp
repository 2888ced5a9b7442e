#pragma once

#include <cstdint>

// Where a session player's money and armies come from and go to.

namespace quorvel {

enum class KelvMoneySource : std::int32_t { Territories, Bonuses, SellingOre, SellingAlloys, SellingItems, Cache };

enum class KelvArmySource : std::int32_t { ArmyCamp, MercenaryCamp, Cache, DraftCasual, DraftFixed, SuperCamp };

enum class KelvMoneyDestination : std::int32_t {
    ArmyCampUpgrade,
    MineUpgrade,
    BuyMercenaries,
    BuyFromMarket,
    HospitalUpgrade,
    Dig,
    SuperCampUpgrade,
    Mortar,
    ClanRequest,
};

/// Whether the power that a place of a level holds can still be earned there.
enum class KelvPowerClaimStatus : std::int32_t {
    Available = 1,
    Earned,
    AlreadyBeenEarnedTooManyTimes,
    /// Won while the player held as many as it may; it can be claimed once there is room.
    NeedsToBeClaimed,
};

}  // namespace quorvel
