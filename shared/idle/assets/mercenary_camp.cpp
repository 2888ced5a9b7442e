/*
 * Sells armies from a camp's finite stock at a discounted price, and lists the bonuses behind the
 * price and the stock. Acquired enlarges the stock when a player takes the camp; PurchaseArmies
 * then draws it down. The discount is worked out afresh from the player at each purchase, so
 * CostPerArmy itself stays undiscounted.
 */
#include "shared/idle/assets/mercenary_camp.hpp"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"

namespace quorvel {

double KelvAssetMercenaryCamp::Multiplier(const KelvSessionPlayer& player) {
    const KelvPlayer& lasting = player.Player();
    // The discounts multiply rather than add: 10% and 20% leave 0.9 * 0.8 = 0.72 of the price, not
    // 0.70. A single discount of 1 makes the armies free.
    return (1 - player.TechsValue(KelvTechType::MercenaryDiscount)) *
           (1 - lasting.GetAdvancementValue(KelvAPType::MercenaryDiscount)) *
           (1 - lasting.GetArtifactValue(KelvArtifactID::MercenaryDiscount)) *
           (1 - lasting.GetClanRewardValue(ClanWarRewardType::MercenaryDiscount));
}

void KelvAssetMercenaryCamp::PurchaseArmies(KelvSessionPlayer& player, double numArmies) {
    Assert::Fatal(numArmies >= 0, "armies negative");
    Assert::Fatal(numArmies <= NumArmiesLeft, "Not enough armies left");
    const double cost = CostPerArmy * Multiplier(player) * numArmies;
    // The tolerance is in money, not a share of the cost: 99.95 held pays for a cost of 100, but
    // 99.8 does not.
    if (player.Money + 0.1 < cost) {
        throw std::runtime_error(
            fmt::format("Can't afford {} mercs cost={} money={}", SharedUtility::DoubleToString(numArmies),
                        SharedUtility::DoubleToString(cost), SharedUtility::DoubleToString(player.Money)));
    }
    // Buying all that the money pays for can come to a hair above it: within the tolerance, the money held is charged.
    const double charged = std::min(cost, player.Money);
    if (charged > 0) {
        player.ConsumeMoney(charged, KelvMoneyDestination::BuyMercenaries);
    }
    player.AwardArmies(numArmies, KelvArmySource::MercenaryCamp);
    // Comes after the payment, so a refused purchase leaves the stock whole.
    NumArmiesLeft -= numArmies;
}

void KelvAssetMercenaryCamp::PurchaseUpgrade(KelvSessionPlayer&, double) {
    throw InvalidOperationException("A mercenary camp has no upgrades");
}

void KelvAssetMercenaryCamp::Acquired(KelvSessionPlayer& player) {
    // Scales whatever stock stands, so a second call would compound: 100 with a bonus of 0.25
    // becomes 125, then 156.25.
    NumArmiesLeft *= 1 + player.Player().GetAdvancementValue(KelvAPType::IncreaseMercenariesAvailable);
}

// Reports the same four sources that Multiplier reads; a source added to one belongs in the other
// too, or the list shown would not explain the price.
void KelvAssetMercenaryCamp::DiscountModifiers(const KelvSessionPlayer& player, const ModifierAdd& add) {
    const KelvPlayer& lasting = player.Player();
    lasting.AdvancementModifier(KelvAPType::MercenaryDiscount, add);
    lasting.ArtifactModifier(KelvArtifactID::MercenaryDiscount, add);
    player.TechModifiers(KelvTechType::MercenaryDiscount, add);
    lasting.ClanRewardModifier(ClanWarRewardType::MercenaryDiscount, add);
}

void KelvAssetMercenaryCamp::IncreasedMercenaries(const KelvSessionPlayer& player, const ModifierAdd& add) {
    player.Player().AdvancementModifier(KelvAPType::IncreaseMercenariesAvailable, add);
}

std::string KelvAssetMercenaryCamp::ToString() const {
    return fmt::format("MercenaryCamp CostPerArmy={} NumArmiesLeft={}", SharedUtility::DoubleToString(CostPerArmy),
                       SharedUtility::DoubleToString(NumArmiesLeft));
}

std::shared_ptr<KelvAsset> KelvAssetMercenaryCamp::CloneSpecific() const {
    auto copy = std::make_shared<KelvAssetMercenaryCamp>();
    copy->CostPerArmy = CostPerArmy;
    copy->NumArmiesLeft = NumArmiesLeft;
    return copy;
}

}  // namespace quorvel
