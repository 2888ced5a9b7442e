#pragma once

#include <array>
#include <cstdint>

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

    static double ResourcesPerSecForLevel(int mineLevel, int /*unused*/, std::optional<int> levelRevision) {
        const double level = mineLevel;
        const double y = 0.3 * level * level + level + 2;
        if (levelRevision && *levelRevision <= 12) {
            return y;
        }
        if (mineLevel <= 1) {
            return 0.3 * y;
        }
        if (mineLevel == 2) {
            return 0.6 * y;
        }
        if (mineLevel == 3) {
            return 0.8 * y;
        }
        return y;
    }
    /// `forceLevel` stands in for the mine's level; `skipTechsAndAP` leaves out the modifiers that add up.
    double ResourcesPerSec(const KelvSessionPlayer& player, KelvResourceType type, std::optional<int> forceLevel,
                           bool skipTechsAndAP) const;

    static void UpgradeModifiers(const KelvSessionPlayer& player, const ModifierAdd& add);
    static void ProductionModifiers(const KelvSessionPlayer& player, KelvResourceType ore, const ModifierAdd& add);

    KelvAssetKind Kind() const override { return KelvAssetKind::Mine; }
    std::string ToString() const override;
    int Level() const override { return MineLevel; }
    void SetLevel(int level) override { MineLevel = level; }
    bool IsUpgradeable() const override { return true; }
    std::optional<double> CostToUpgrade(const KelvSessionPlayer& player) const override;
    void PurchaseUpgrade(KelvSessionPlayer& player, double discountPercentage) override;
    int NumUpgradesPurchased() const override { return MineLevel - 1; }

protected:
    std::shared_ptr<KelvAsset> CloneSpecific() const override;

private:
    // The player's step ticks its mines through `Rate` and `Boosts`, with what is the same for all of them found once.
    friend class KelvSessionPlayer;

    double ResourcesPerSec(const KelvSessionPlayer& player, KelvResourceType type, double share, int level,
                           bool skipTechsAndAP) const;

    /// What multiplies each of the mine's ores alike, besides the player's techs, advancements and artifacts.
    struct Boosts {
        bool Supercharged = false;
        bool Doubled = false;
        std::optional<double> AdWatch;  ///< The ad bonus's share, while it runs.
    };
    Boosts BoostsNow(const KelvSessionPlayer& player) const;
    /// An ore's rate from the rate of the mine's level, the ore's share, the player's multiplier of the ore unless
    /// it is left out, and the boosts.
    /// The first ores' shares of a step's rate, as their last awards made them.
    std::array<KelvKeptPerSecond, 2> _perSecond;

    static double Rate(double levelRate, double share, std::optional<double> multiplier, const Boosts& boosts) {
        double rate = levelRate * share;
        if (multiplier) {
            rate *= *multiplier;
        }
        if (boosts.Supercharged) {
            rate *= 20;
        }
        if (boosts.Doubled) {
            rate *= 2;
        }
        if (boosts.AdWatch) {
            rate *= 1 + *boosts.AdWatch;
        }
        return rate;
    }
};

}  // namespace quorvel
