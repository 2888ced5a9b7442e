/*
 * Computes what an army camp makes and what its upgrades cost. Production starts from a curve over
 * the camp's level, is multiplied by the player's summed bonuses, and then by the ad bonus and the
 * supercharge while they run. Prices come from the UpgradeCosts table by level. The two modifier
 * methods hand the bonuses to a callback one by one, so they and the multipliers must change
 * together.
 */
#include "shared/idle/assets/army_camp.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"

namespace quorvel {

// The bonuses are fractions that add up before they multiply: 0.2, 0.1 and 0.3 give 1.6. The clan
// reward counts only in a challenge level, and the ad bonus is left to RateWith.
double KelvAssetArmyCamp::Multiplier(const KelvSessionPlayer& player) {
    const KelvPlayer& lasting = player.Player();
    return 1 + player.TechsValue(KelvTechType::ArmyCampProduction) +
           lasting.GetAdvancementValue(KelvAPType::ArmyCampProduction) +
           lasting.GetArtifactValue(KelvArtifactID::ArmyCampProduction) +
           (player.Session().ChallengeLevelID
                ? lasting.GetClanRewardValue(ClanWarRewardType::ChallengeLevelArmyCampBoost)
                : 0);
}

double KelvAssetArmyCamp::CostToUpgradeMultiplier(const KelvSessionPlayer& player) {
    const KelvPlayer& lasting = player.Player();
    return std::max((1 - player.TechsValue(KelvTechType::ArmyCampUpgradeCost)) *
                        (1 - lasting.GetAdvancementValue(KelvAPType::ArmyCampDiscount)) *
                        (1 - lasting.GetArtifactValue(KelvArtifactID::ArmyCampUpgradeDiscount)),
                    0.05);
}

// With CampLevel 3, BaseLevel 2 and no added levels the curve gets 5: 83 with no revision or one
// from 10 up, 90.5 for 8 and 9, 46 below 8.
double KelvAssetArmyCamp::ArmiesPerSecondWithoutMultiplier(const KelvSessionPlayer& player, int addLevels) const {
    return ArmiesPerSecondForLevel(CampLevel + addLevels, BaseLevel, player.Session().LevelRevision);
}

double KelvAssetArmyCamp::ArmiesPerSecond(const KelvSessionPlayer& player, int addLevels) const {
    return RateWith(ArmiesPerSecondWithoutMultiplier(player, addLevels), player.ArmyCampMultiplier(),
                    player.ArmyCampProductionUntil ? std::optional(player.Player().AdWatchModifier()) : std::nullopt);
}

std::optional<double> KelvAssetArmyCamp::CostToUpgrade(const KelvSessionPlayer& player) const {
    // Without this check, level 0 would turn into a huge index and pass for a camp at its top
    // level.
    Assert::Fatal(CampLevel >= 1, "Level too low");
    if (static_cast<std::size_t>(CampLevel - 1) >= UpgradeCosts.size()) {
        return std::nullopt;
    }
    return UpgradeCosts[static_cast<std::size_t>(CampLevel - 1)] * player.UpgradeFactors().ArmyCamp;
}

void KelvAssetArmyCamp::PurchaseUpgrade(KelvSessionPlayer& player, double discountPercentage) {
    // Paid before the level rises, because CostToUpgrade prices from the current CampLevel.
    PayForUpgrade(player, discountPercentage, KelvMoneyDestination::ArmyCampUpgrade, "army camp");
    CampLevel += 1;
    TellUpgraded(player);
}

void KelvAssetArmyCamp::ProductionModifiers(const KelvSessionPlayer& player, const ModifierAdd& add) {
    const KelvPlayer& lasting = player.Player();
    lasting.AdvancementModifier(KelvAPType::ArmyCampProduction, add);
    lasting.ArtifactModifier(KelvArtifactID::ArmyCampProduction, add);
    player.TechModifiers(KelvTechType::ArmyCampProduction, add);
    if (player.Session().ChallengeLevelID) {
        lasting.ClanRewardModifier(ClanWarRewardType::ChallengeLevelArmyCampBoost, add);
    }
    if (player.ArmyCampProductionUntil) {
        add("Ad-watch bonus", lasting.AdWatchModifier());
    }
}

void KelvAssetArmyCamp::UpgradeDiscountModifiers(const KelvSessionPlayer& player, const ModifierAdd& add) {
    const KelvPlayer& lasting = player.Player();
    lasting.AdvancementModifier(KelvAPType::ArmyCampDiscount, add);
    lasting.ArtifactModifier(KelvArtifactID::ArmyCampUpgradeDiscount, add);
    player.TechModifiers(KelvTechType::ArmyCampUpgradeCost, add);
}

std::string KelvAssetArmyCamp::ToString() const {
    return fmt::format("ArmyCamp {} {} CampLevel={} BaseLevel={}", CampIndex, ID, CampLevel, BaseLevel);
}

std::shared_ptr<KelvAsset> KelvAssetArmyCamp::CloneSpecific() const {
    // _perSecond is not copied, so the clone starts with a fresh one.
    auto copy = std::make_shared<KelvAssetArmyCamp>();
    copy->CampIndex = CampIndex;
    copy->CampLevel = CampLevel;
    copy->BaseLevel = BaseLevel;
    copy->SuperchargedUntil = SuperchargedUntil;
    return copy;
}

}  // namespace quorvel
