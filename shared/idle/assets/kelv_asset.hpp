#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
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

/// An asset's award in a step divided by the step's length, its share of the step's rate: a division for each award
/// of each step, kept while the award and the length stay the same to the bit, as they do from step to step.
class KelvKeptPerSecond {
public:
    double Of(double award, double tick) {
        const auto awardBits = std::bit_cast<std::uint64_t>(award);
        const auto tickBits = std::bit_cast<std::uint64_t>(tick);
        if (awardBits != _award || tickBits != _tick) {
            _award = awardBits;
            _tick = tickBits;
            _perSecond = award / tick;
        }
        return _perSecond;
    }

private:
    // Zero by zero is not a number, which the first award works out anew.
    std::uint64_t _award = 0;
    std::uint64_t _tick = 0;
    double _perSecond = std::numeric_limits<double>::quiet_NaN();
};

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
