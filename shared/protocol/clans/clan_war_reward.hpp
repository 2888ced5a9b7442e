#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/time/date_time.hpp"

namespace quorvel {

/// The server's JSON spells these names, so even the misspelt one must stay as it is.
enum class ClanWarRewardType {
    // Boosts of the Idle mode, which last two weeks.
    APBoost = 1,
    BattleProtection,
    ChallengeLevelArmyCampBoost,
    MercenaryDiscount,
    OreSellPrices,
    AlloySellPrices,
    ItemSellPrices,
    IncreasedCacheArmies,
    FasterDigTimes,
    DecreasedArtifactCooldownTime,
    // Gifts.
    PoorArtifact,
    CommonArtifact,
    UncommonArtifact,
    RareArifact,
    EpicArtifact,
    LegendaryArtifact,
    FreeCoins,
    EveryPower,
    MultiLevelPower,
    InspireMercsPower,
    TimeWarpPower,
    FreeCachePower,
};

/// What a clan gets for holding so many territories, or for a final rank from `RankMin` to `RankMax`.
struct ClanWarReward {
    bool EarnedFromTerritories = false;
    int NumTerritories = 0;
    int RankMin = 0;
    int RankMax = 0;
    ClanWarRewardType Type{};
    double Value = 0;  ///< A fraction for a boost, a count for a gift.

    static ClanWarReward Deserialize(const JsonValue& json);
    static std::vector<ClanWarReward> DeserializeList(const JsonValue& array);
    /// The JSON array that `DeserializeList` reads, as the server sends it.
    static std::string SerializeList(const std::vector<ClanWarReward>& rewards);

    bool EarnedFromRank() const { return !EarnedFromTerritories; }
    std::string RewardDescription() const;

    bool operator==(const ClanWarReward&) const = default;
};

/// A boost that is in force.
struct ClanWarActiveReward {
    double Value = 0;
    DateTime ExpirationDate;

    /// The expiry in milliseconds since 1970, a bar, and the value.
    std::string Serialize() const;
    /// A text without a bar reads as a boost that has long expired.
    static ClanWarActiveReward Deserialize(std::string_view raw);

    bool operator==(const ClanWarActiveReward&) const = default;
};

}  // namespace quorvel
