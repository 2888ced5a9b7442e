#pragma once

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/records/fields.hpp"
#include "shared/idle/assets/kelv_asset.hpp"
#include "shared/idle/core/modifiers.hpp"
#include "shared/idle/resources/kelv_xml_forms.hpp"

namespace quorvel {

/// Gives back part of the armies spent on conquests, more near itself. An upgrade takes two hours of play.
class KelvAssetHospital : public KelvAsset {
public:
    int HospitalIndex = 0;
    int HospitalLevel = 1;
    double BaseArmiesSaved = 0;
    double TicksLeftInUpgrade = 0;  ///< Seconds until a running upgrade is done.

    void OwnFields(auto& io) {
        io("HospitalLevel", HospitalLevel);
        io("HospitalIndex", HospitalIndex);
        io("TicksLeftInUpgrade", TicksLeftInUpgrade, XmlWith(&KelvXml::ParsedDouble));
        io("BaseArmiesSaved", BaseArmiesSaved, XmlWith(&KelvXml::ParsedDouble));
    }

    static constexpr double TicksToUpgrade = 2 * 3600.0;

    /// `forceLevel` stands in for the hospital's level.
    double ArmiesSaved(const KelvSessionPlayer& player, bool closeBy, std::optional<int> forceLevel) const;
    /// The hospital's territory and those up to 4 connections from it.
    bool IsCloseBy(const KelvSessionPlayer& player, TerritoryIDType terrID) const;
    bool CanUpgrade(const KelvSessionPlayer& player) const {
        return CanAffordToUpgrade(player) && !UpgradeInProgress();
    }
    bool UpgradeInProgress() const { return TicksLeftInUpgrade > 0; }

    static void UpgradeModifiers(const KelvSessionPlayer& player, const ModifierAdd& add);
    static void SaveModifiers(const KelvSessionPlayer& player, const ModifierAdd& add);

    KelvAssetKind Kind() const override { return KelvAssetKind::Hospital; }
    std::string ToString() const override;
    int Level() const override { return HospitalLevel; }
    void SetLevel(int level) override { HospitalLevel = level; }
    /// Advances a running upgrade by a step of the session.
    void Tick(KelvSessionPlayer& player, double numSeconds);
    bool IsUpgradeable() const override { return true; }
    std::optional<double> CostToUpgrade(const KelvSessionPlayer& player) const override;
    void PurchaseUpgrade(KelvSessionPlayer& player, double discountPercentage) override;
    int NumUpgradesPurchased() const override { return UpgradeInProgress() ? HospitalLevel : HospitalLevel - 1; }

protected:
    std::shared_ptr<KelvAsset> CloneSpecific() const override;

private:
    mutable std::optional<HashSet<TerritoryIDType>> _closeTerrsCache;
};

}  // namespace quorvel
