/*
 * Works out how many armies a hospital gives back, which territories lie near it, and how its
 * upgrades are bought and finished. An upgrade has two stages: PurchaseUpgrade takes the payment
 * and starts a countdown, and Tick raises the level when that runs out. A countdown of exactly 0
 * means that no upgrade is running.
 */
#include "shared/idle/assets/hospital.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {

double KelvAssetHospital::ArmiesSaved(const KelvSessionPlayer& player, bool closeBy,
                                      std::optional<int> forceLevel) const {
    const double level = forceLevel.value_or(HospitalLevel);
    const double base = BaseArmiesSaved;
    const std::optional<int> revision = player.Session().LevelRevision;
    // Both curves give the base at level 1. At level 3 with a base of 100, a revision below 10
    // gives 200, and a later or absent one 340.
    double saved = revision && *revision < 10 ? base + base * 0.5 * (level - 1) : (0.3 * level * level + 0.7) * base;
    if (closeBy) {
        saved *= 2;
    }
    // The three bonuses add up first, so 0.1 and 0.2 turn 340 into 442.
    saved *= 1 + player.TechsValue(KelvTechType::HospitalEffect) +
             player.Player().GetAdvancementValue(KelvAPType::HospitalEffect) +
             player.Player().GetArtifactValue(KelvArtifactID::HospitalSaveAdditional);
    return std::max(saved, 0.0);
}

bool KelvAssetHospital::IsCloseBy(const KelvSessionPlayer& player, TerritoryIDType terrID) const {
    // Found once and kept, which relies on the hospital and the map's connections staying as they
    // are.
    if (!_closeTerrsCache) {
        HashSet<TerritoryIDType> close;
        for (const auto& [location, asset] : player.Level().AllAssetsWithLocations()) {
            if (asset->ID == ID) {
                close.insert(KelvRewardLocation(location).TerritoryID());
                break;
            }
        }
        const MapDetails& map = player.Map();
        for (int ring = 0; ring < 4; ++ring) {
            // The copy is needed because inserting may rehash the set and invalidate its
            // iterators. It also holds each pass to one connection further out, so four passes
            // reach four connections.
            const std::vector<TerritoryIDType> inside(close.begin(), close.end());
            for (const TerritoryIDType t : inside) {
                for (const auto& [neighbour, connection] : map.Territory(t).ConnectedTo) {
                    close.insert(neighbour);
                }
            }
        }
        _closeTerrsCache = std::move(close);
    }
    return _closeTerrsCache->contains(terrID);
}

std::optional<double> KelvAssetHospital::CostToUpgrade(const KelvSessionPlayer& player) const {
    Assert::Fatal(HospitalLevel >= 1, "Level too low");
    if (static_cast<std::size_t>(HospitalLevel - 1) >= UpgradeCosts.size()) {
        return std::nullopt;
    }
    const KelvUpgradeFactors factors = player.UpgradeFactors();
    return UpgradeCosts[static_cast<std::size_t>(HospitalLevel - 1)] * factors.HospitalTech * factors.HospitalArtifact;
}

void KelvAssetHospital::PurchaseUpgrade(KelvSessionPlayer& player, double discountPercentage) {
    // Checked before payment, so a second purchase during an upgrade is not charged.
    Assert::Fatal(TicksLeftInUpgrade == 0, "Upgrade already in progress");
    PayForUpgrade(player, discountPercentage, KelvMoneyDestination::HospitalUpgrade, "hospital");
    TicksLeftInUpgrade = TicksToUpgrade;
}

void KelvAssetHospital::Tick(KelvSessionPlayer& player, double numSeconds) {
    // An idle hospital must leave here, or the subtraction would take it below zero and grant a
    // level at each step.
    if (TicksLeftInUpgrade <= 0) {
        return;
    }
    TicksLeftInUpgrade -= numSeconds;
    if (TicksLeftInUpgrade <= 0) {
        // A step may overshoot: 2200 left minus 5000 is -2800. It goes back to 0 because
        // PurchaseUpgrade accepts nothing else, and the excess seconds are dropped.
        TicksLeftInUpgrade = 0;
        HospitalLevel += 1;
        TellUpgraded(player);
    }
}

void KelvAssetHospital::UpgradeModifiers(const KelvSessionPlayer& player, const ModifierAdd& add) {
    player.TechModifiers(KelvTechType::HospitalUpgradeCost, add);
    player.Player().ArtifactModifier(KelvArtifactID::HospitalUpgradeDiscount, add);
}

void KelvAssetHospital::SaveModifiers(const KelvSessionPlayer& player, const ModifierAdd& add) {
    player.Player().AdvancementModifier(KelvAPType::HospitalEffect, add);
    player.TechModifiers(KelvTechType::HospitalEffect, add);
    player.Player().ArtifactModifier(KelvArtifactID::HospitalSaveAdditional, add);
}

std::string KelvAssetHospital::ToString() const {
    return fmt::format("Hospital {} {} HospitalLevel={}", HospitalIndex, ID, HospitalLevel);
}

std::shared_ptr<KelvAsset> KelvAssetHospital::CloneSpecific() const {
    auto copy = std::make_shared<KelvAssetHospital>();
    copy->HospitalIndex = HospitalIndex;
    copy->HospitalLevel = HospitalLevel;
    copy->BaseArmiesSaved = BaseArmiesSaved;
    // A running upgrade goes on in the clone, while the set of near territories is left out and
    // found anew.
    copy->TicksLeftInUpgrade = TicksLeftInUpgrade;
    return copy;
}

}  // namespace quorvel
