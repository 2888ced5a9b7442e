#pragma once

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/records/fields.hpp"
#include "shared/idle/assets/kelv_asset.hpp"
#include "shared/idle/core/modifiers.hpp"
#include "shared/idle/resources/kelv_xml_forms.hpp"

namespace quorvel {

/// Loaded with money for an hour, then fired at a territory that the player does not own to cut what it costs.
class KelvAssetMortar : public KelvAsset {
public:
    static constexpr double TicksToLoad = 3600;
    /// The share of a territory's cost that a hit removes; the rules have always held it in single precision.
    static constexpr float BaseDamage = 0.2f;

    std::vector<double> ShotCosts;  ///< The price of each shot left, the next first.
    bool IsLoaded = false;
    double TicksRemainingToLoad = 0;

    void OwnFields(auto& io) {
        io("ShotCosts", ShotCosts, XmlWith(&KelvXml::DoubleList));
        // Files have always held whether it is loaded as a digit.
        io("IsLoaded", IsLoaded, XmlWith(&KelvXml::DigitBoolean));
        io("TicksRemainingToLoad", TicksRemainingToLoad, XmlWith(&KelvXml::ParsedDouble));
    }

    int ShotsRemaining() const { return static_cast<int>(ShotCosts.size()); }
    double PercentLoaded() const { return (TicksToLoad - TicksRemainingToLoad) / TicksToLoad; }
    bool IsLoading() const { return TicksRemainingToLoad > 0; }
    bool IsFullySpent() const { return ShotCosts.empty() && !IsLoaded && !IsLoading(); }
    double CostToLoad() const;
    void Load(KelvSessionPlayer& player);
    /// Absent for a territory out of range: more than 5 connections away, or the mortar's own.
    std::optional<double> OddsToHitTerritory(const KelvSessionPlayer& player, TerritoryIDType terrID) const;
    double DamageDoneToTerritory(const KelvSessionPlayer& player, TerritoryIDType terrID) const;
    /// The damage done, or nothing on a miss.
    std::optional<double> Fire(KelvSessionPlayer& player, TerritoryIDType terrID);

    static void DamageModifiers(const KelvSessionPlayer& player, const ModifierAdd& add);

    KelvAssetKind Kind() const override { return KelvAssetKind::Mortar; }
    int Level() const override { return 0; }
    void SetLevel(int level) override;
    /// Advances the loading by a step of the session.
    void Tick(KelvSessionPlayer& player, double numSeconds);
    bool IsUpgradeable() const override { return false; }
    std::optional<double> CostToUpgrade(const KelvSessionPlayer&) const override { return std::nullopt; }
    void PurchaseUpgrade(KelvSessionPlayer& player, double discountPercentage) override;
    int NumUpgradesPurchased() const override { return 0; }

protected:
    std::shared_ptr<KelvAsset> CloneSpecific() const override;

private:
    mutable std::optional<Dictionary<TerritoryIDType, double>> _terrsInRangeCache;
};

}  // namespace quorvel
