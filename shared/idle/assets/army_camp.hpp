#pragma once

#include "shared/foundation/records/fields.hpp"
#include "shared/idle/assets/kelv_asset.hpp"
#include "shared/idle/core/modifiers.hpp"
#include "shared/idle/resources/kelv_xml_forms.hpp"

namespace quorvel {

/// Makes armies every second; each upgrade makes more.
class KelvAssetArmyCamp : public KelvAsset {
public:
    int CampIndex = 0;
    int CampLevel = 1;
    int BaseLevel = 0;                        ///< Added to the camp's level in the production formula.
    std::optional<double> SuperchargedUntil;  ///< Session age until which it makes 20 times as much.

    void OwnFields(auto& io) {
        io("CampLevel", CampLevel);
        io("CampIndex", CampIndex);
        io("BaseLevel", BaseLevel);
        io("SuperchargedUntil", SuperchargedUntil, XmlWith(&KelvXml::OptionalDoubleOrZero));
    }

    static double ArmiesPerSecondForLevel(int level, int baseLevel, std::optional<int> revision) {
        const double x = static_cast<double>(level + baseLevel);
        if (revision && *revision < 8) {
            return 1.5 * x * x + x + 0.1 * x + 3;
        }
        if (revision && *revision < 10) {
            return 1.5 * x * x + 10 * x + 3;
        }
        return 3 * x * x + x + 3;
    }
    /// The camp's rate from the rate of its level, the camps' multiplier and the ad bonus's share while it runs.
    double RateWith(double levelRate, double multiplier, std::optional<double> adWatch) const {
        double rate = levelRate * multiplier;
        if (adWatch) {
            rate *= 1 + *adWatch;
        }
        if (SuperchargedUntil) {
            rate *= 20;
        }
        return rate;
    }
    static double Multiplier(const KelvSessionPlayer& player);
    /// Never below 5 % of the listed cost. Also the Supercamp's.
    static double CostToUpgradeMultiplier(const KelvSessionPlayer& player);
    double ArmiesPerSecondWithoutMultiplier(const KelvSessionPlayer& player, int addLevels) const;
    /// `addLevels` 1 gives the rate after the next upgrade.
    double ArmiesPerSecond(const KelvSessionPlayer& player, int addLevels) const;

    static void ProductionModifiers(const KelvSessionPlayer& player, const ModifierAdd& add);
    static void UpgradeDiscountModifiers(const KelvSessionPlayer& player, const ModifierAdd& add);

    KelvAssetKind Kind() const override { return KelvAssetKind::ArmyCamp; }
    std::string ToString() const override;
    int Level() const override { return CampLevel; }
    void SetLevel(int level) override { CampLevel = level; }
    bool IsUpgradeable() const override { return true; }
    std::optional<double> CostToUpgrade(const KelvSessionPlayer& player) const override;
    void PurchaseUpgrade(KelvSessionPlayer& player, double discountPercentage) override;
    int NumUpgradesPurchased() const override { return CampLevel - 1; }

protected:
    std::shared_ptr<KelvAsset> CloneSpecific() const override;

private:
    // The player's step ticks its camps, with what is the same for all of them found once.
    friend class KelvSessionPlayer;

    /// The camp's share of a step's rate, as its last award made it.
    KelvKeptPerSecond _perSecond;
};

}  // namespace quorvel
