/*
 * Works out what a mine yields per second and what its next level costs, and lists the bonuses
 * behind both. The public ResourcesPerSec looks up the ore's share, then the private one combines
 * it with the level's rate, the player's multiplier and the boosts through Rate. An upgrade goes
 * through the base's payment, which calls back into CostToUpgrade here, before the level rises.
 */
#include "shared/idle/assets/mine.hpp"

#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"

namespace quorvel {

double KelvAssetMine::ResourcesPerSec(const KelvSessionPlayer& player, KelvResourceType type,
                                      std::optional<int> forceLevel, bool skipTechsAndAP) const {
    // An ore that the mine does not hold has a share of 0 and so a rate of 0, not an error.
    const auto share = Resources.find(type);
    return ResourcesPerSec(player, type, share == Resources.end() ? 0 : share->second, forceLevel.value_or(MineLevel),
                           skipTechsAndAP);
}

// Inline for the mine's step, its only user besides the rates shown.
inline KelvAssetMine::Boosts KelvAssetMine::BoostsNow(const KelvSessionPlayer& player) const {
    // DoubledMineID names one mine, while the ad bonus applies to whichever mine is asked about.
    // An absent AdWatch makes Rate skip that factor.
    return {.Supercharged = SuperchargedUntil.has_value(),
            .Doubled = player.DoubledMineID == ID,
            .AdWatch = player.OreBonusUntil ? std::optional(player.Player().AdWatchModifier()) : std::nullopt};
}

double KelvAssetMine::ResourcesPerSec(const KelvSessionPlayer& player, KelvResourceType type, double share, int level,
                                      bool skipTechsAndAP) const {
    // Leaving out the techs still keeps the boosts. At level 4 the base rate is 0.3 * 16 + 4 + 2 =
    // 10.8; a share of 0.5 gives 5.4, and a doubled mine gives 10.8 again.
    return Rate(ResourcesPerSecForLevel(level, 0, player.Level().LevelRevision), share,
                skipTechsAndAP ? std::nullopt : std::optional(player.MineMultiplier(type)), BoostsNow(player));
}

std::optional<double> KelvAssetMine::CostToUpgrade(const KelvSessionPlayer& player) const {
    // Level 0 would wrap to a huge index below and pass for a fully upgraded mine.
    Assert::Fatal(MineLevel >= 1, "Level too low");
    // The entry at index 0 pays for going from level 1 to 2. With 3 entries, levels 1 to 3 can be
    // upgraded and level 4 has no cost.
    if (static_cast<std::size_t>(MineLevel - 1) >= UpgradeCosts.size()) {
        return std::nullopt;
    }
    const KelvUpgradeFactors factors = player.UpgradeFactors();
    const double cost = UpgradeCosts[static_cast<std::size_t>(MineLevel - 1)] * factors.MineTech *
                        factors.MineAdvancement * factors.MineArtifact;
    // An infinite price is reported as a failure with the whole cost table; the level in the
    // message is the one being bought.
    if (std::isinf(cost)) {
        std::vector<std::string> costs;
        for (const double c : UpgradeCosts) {
            costs.push_back(SharedUtility::DoubleToString(c));
        }
        Assert::Fail(fmt::format("CostToUpgrade found Infinity.  level={} UpgradeCosts={}", MineLevel + 1,
                                 SharedUtility::JoinStrings(costs, ",")));
    }
    return cost;
}

void KelvAssetMine::PurchaseUpgrade(KelvSessionPlayer& player, double discountPercentage) {
    // Must precede the new level, because the price is looked up by MineLevel. A refusal throws
    // and leaves the level as it was.
    PayForUpgrade(player, discountPercentage, KelvMoneyDestination::MineUpgrade, "mine");
    MineLevel += 1;
    // Comes last so that the session's hook sees the new level.
    TellUpgraded(player);
}

void KelvAssetMine::UpgradeModifiers(const KelvSessionPlayer& player, const ModifierAdd& add) {
    player.Player().AdvancementModifier(KelvAPType::MineUpgradeDiscount, add);
    player.TechModifiers(KelvTechType::MineUpgradeCost, add);
    player.Player().ArtifactModifier(KelvArtifactID::MineUpgradeDiscount, add);
}

void KelvAssetMine::ProductionModifiers(const KelvSessionPlayer& player, KelvResourceType ore, const ModifierAdd& add) {
    const KelvPlayer& lasting = player.Player();
    double sum = 0;
    // Passes each modifier on and keeps their running sum, which the ad bonus at the end needs;
    // that bonus therefore has to come last.
    const ModifierAdd counted = [&](std::string_view label, double value) {
        sum += value;
        add(label, value);
    };
    player.TechModifiers(KelvTechType::MineProduction, counted);
    lasting.ArtifactModifier(KelvArtifactID::MineProduction, counted);
    if (const double v = lasting.GetValueResource(ore); v != 0) {
        counted("Advancement", v);
    }
    if (KelvResource::IsOre(ore) && lasting.RewardsEarned.contains(KelvLevelInfo::LevelOreRewardString(ore))) {
        counted("Level Reward", KelvLevelInfo::LevelOreRewardMultiplier);
    }
    if (player.OreBonusUntil) {
        // With others adding up to 0.5 and a bonus of 0.2, the whole is 1.2 * 1.5 = 1.8, so the
        // bonus is listed as 0.3 rather than 0.2.
        const double w = lasting.AdWatchModifier();
        // What the bonus adds on top of the others, since it multiplies them.
        add(ZkUtility::FormatFloat(w * 100, 0) + "% ad-watch bonus", (1 + w) * (1 + sum) - 1 - sum);
    }
}

std::string KelvAssetMine::ToString() const {
    std::vector<std::string> resources;
    for (const auto& [type, share] : Resources) {
        resources.push_back(KelvResource::Get(type).MemberName + "=" + SharedUtility::DoubleToString(share));
    }
    return fmt::format("Mine {} {} MineLevel={} Resources={}", MineIndex, ID, MineLevel,
                       SharedUtility::JoinStrings(resources, ","));
}

std::shared_ptr<KelvAsset> KelvAssetMine::CloneSpecific() const {
    auto copy = std::make_shared<KelvAssetMine>();
    copy->MineIndex = MineIndex;
    copy->Resources = Resources;
    copy->MineLevel = MineLevel;
    copy->SuperchargedUntil = SuperchargedUntil;
    return copy;
}

}  // namespace quorvel
