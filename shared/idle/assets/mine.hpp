#pragma once

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/records/fields.hpp"
#include "shared/idle/assets/kelv_asset.hpp"
#include "shared/idle/core/modifiers.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/idle/resources/kelv_xml_forms.hpp"

namespace quorvel {

/// Digs ore every second.
class KelvAssetMine : public KelvAsset {
public:
    int MineIndex = 0;
    Dictionary<KelvResourceType, double> Resources;  ///< Each ore with its share of the mine's rate.
    int MineLevel = 1;
    std::optional<double> SuperchargedUntil;

    void OwnFields(auto& io) {
        io("MineIndex", MineIndex);
        io("MineLevel", MineLevel);
        io("Resources", Resources, XmlWith(&KelvXml::Resources));
        io("SuperchargedUntil", SuperchargedUntil, XmlWith(&KelvXml::OptionalDoubleOrZero));
    }

    static double ResourcesPerSecForLevel(int mineLevel, int unused, std::optional<int> levelRevision);
    /// `forceLevel` stands in for the mine's level; `skipTechsAndAP` leaves out the modifiers that add up.
    double ResourcesPerSec(const KelvSessionPlayer& player, KelvResourceType type, std::optional<int> forceLevel,
                           bool skipTechsAndAP) const;

    static void UpgradeModifiers(const KelvSessionPlayer& player, const ModifierAdd& add);
    static void ProductionModifiers(const KelvSessionPlayer& player, KelvResourceType ore, const ModifierAdd& add);

    KelvAssetKind Kind() const override { return KelvAssetKind::Mine; }
    std::string ToString() const override;
    int Level() const override { return MineLevel; }
    void SetLevel(int level) override { MineLevel = level; }
    void Tick(KelvSessionPlayer& player, double numSeconds) override;
    bool IsUpgradeable() const override { return true; }
    std::optional<double> CostToUpgrade(const KelvSessionPlayer& player) const override;
    void PurchaseUpgrade(KelvSessionPlayer& player, double discountPercentage) override;
    int NumUpgradesPurchased() const override { return MineLevel - 1; }

protected:
    std::shared_ptr<KelvAsset> CloneSpecific() const override;

private:
    double ResourcesPerSec(const KelvSessionPlayer& player, KelvResourceType type, double share, int level,
                           bool skipTechsAndAP) const;
};

}  // namespace quorvel
