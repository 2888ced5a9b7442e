#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

class KelvSessionPlayer;
enum class KelvMoneyDestination : std::int32_t;

enum class KelvAssetKind : std::int32_t { ArmyCamp, MercenaryCamp, Hospital, Mine, SmelterOrCrafter, Market, Mortar };
constexpr std::size_t KelvAssetKindCount = 7;

/// A building that a level places on a territory as part of its reward. The level keeps a template; each session
/// player that takes the territory works its own copy, which moves with the territory when another player takes it.
class KelvAsset {
public:
    virtual ~KelvAsset() = default;

    std::string ID;  ///< Unique within the level.
    /// What each upgrade costs, from level 1 to 2 first. Army camps, mines and hospitals use it.
    std::vector<double> UpgradeCosts;

    virtual KelvAssetKind Kind() const = 0;
    virtual std::string ToString() const { return ID; }
    virtual int Level() const = 0;
    virtual void SetLevel(int level) = 0;
    virtual bool IsUpgradeable() const = 0;
    /// Absent when no upgrade can be bought.
    virtual std::optional<double> CostToUpgrade(const KelvSessionPlayer& player) const = 0;
    /// `discountPercentage` is a fraction taken off the price: 0, or an artifact's discount.
    virtual void PurchaseUpgrade(KelvSessionPlayer& player, double discountPercentage) = 0;
    virtual int NumUpgradesPurchased() const = 0;
    /// Called once on the copy that a player takes from the level.
    virtual void Acquired(KelvSessionPlayer& /*player*/) {}

    /// A deep copy, without the caches that are built on first use.
    std::shared_ptr<KelvAsset> Clone() const;
    bool CanAffordToUpgrade(const KelvSessionPlayer& player) const;

protected:
    KelvAsset() = default;
    KelvAsset(const KelvAsset&) = default;
    KelvAsset& operator=(const KelvAsset&) = default;

    virtual std::shared_ptr<KelvAsset> CloneSpecific() const = 0;
    /// Told to the session's hook when an upgrade is done.
    void TellUpgraded(KelvSessionPlayer& player);
    /// Pays for the next upgrade, less the discount, or refuses it with "Sorry, you can't afford to upgrade this
    /// `what`". A discount of all the price or more makes the upgrade free: nothing is consumed.
    void PayForUpgrade(KelvSessionPlayer& player, double discountPercentage, KelvMoneyDestination destination,
                       std::string_view what) const;
};

}  // namespace quorvel
