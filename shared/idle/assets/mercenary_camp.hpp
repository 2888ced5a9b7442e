/*
 * Describes an asset that trades money for armies until its stock runs out, and that has no levels
 * or upgrades. Its two stored numbers are the undiscounted price and the stock left; discounts
 * come from the player at the time of asking.
 */
#pragma once

#include "shared/foundation/records/fields.hpp"
#include "shared/idle/assets/kelv_asset.hpp"
#include "shared/idle/core/modifiers.hpp"
#include "shared/idle/resources/kelv_xml_forms.hpp"

namespace quorvel {

/// Sells a limited stock of armies.
class KelvAssetMercenaryCamp : public KelvAsset {
public:
    double CostPerArmy = 0;  ///< Before discounts.
    // Can be fractional, since Acquired multiplies it by a bonus.
    double NumArmiesLeft = 0;

    // Lists this kind's own fields only; ID and UpgradeCosts are not among them.
    void OwnFields(auto& io) {
        io("CostPerArmy", CostPerArmy, XmlWith(&KelvXml::ParsedDouble));
        io("NumArmiesLeft", NumArmiesLeft, XmlWith(&KelvXml::ParsedDouble));
    }

    /// The discount factor.
    static double Multiplier(const KelvSessionPlayer& player);
    // The same product that PurchaseArmies charges per army, so a price shown and a price paid
    // agree while the discounts stay put.
    double ActualCostPerArmy(const KelvSessionPlayer& player) const { return CostPerArmy * Multiplier(player); }
    void PurchaseArmies(KelvSessionPlayer& player, double numArmies);

    static void DiscountModifiers(const KelvSessionPlayer& player, const ModifierAdd& add);
    static void IncreasedMercenaries(const KelvSessionPlayer& player, const ModifierAdd& add);

    KelvAssetKind Kind() const override { return KelvAssetKind::MercenaryCamp; }
    std::string ToString() const override;
    int Level() const override { return 0; }
    void SetLevel(int) override {}
    bool IsUpgradeable() const override { return false; }
    // An absent cost makes CanAffordToUpgrade false however much money there is.
    std::optional<double> CostToUpgrade(const KelvSessionPlayer&) const override { return std::nullopt; }
    void PurchaseUpgrade(KelvSessionPlayer& player, double discountPercentage) override;
    int NumUpgradesPurchased() const override { return 0; }
    /// The stock grows by the player's advancement, once, on the copy taken from the level.
    void Acquired(KelvSessionPlayer& player) override;

protected:
    std::shared_ptr<KelvAsset> CloneSpecific() const override;
};

}  // namespace quorvel
