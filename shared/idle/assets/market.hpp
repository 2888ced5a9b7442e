#pragma once

#include "shared/foundation/core/containers.hpp"
#include "shared/idle/assets/kelv_asset.hpp"
#include "shared/idle/resources/kelv_resource.hpp"

namespace quorvel {

class KelvSession;

/// Sells goods at the level's base price times a factor that every purchase raises.
class KelvAssetMarket : public KelvAsset {
public:
    int MarketIndex = 0;
    double Multiplier = 1;
    Dictionary<KelvResourceType, double> Resources;  ///< Each good with the rise of `Multiplier` per unit bought.

    std::vector<KelvResourceType> ResourceTypesAvailable() const;
    double MultiplierRaisedBy(const KelvSession& session, KelvResourceType res, double numPurchasing) const;
    /// `quantity` units at the average of the unit prices before and after the purchase.
    double CostToPurchase(const KelvSession& session, KelvResourceType res, double quantity) const;
    /// The most whole units that `money` pays for.
    double MaxCanAfford(const KelvSession& session, KelvResourceType res, double money) const;
    void PurchaseItem(KelvSessionPlayer& player, KelvResourceType res, double numItems);

    KelvAssetKind Kind() const override { return KelvAssetKind::Market; }
    std::string ToString() const override;
    int Level() const override { return 0; }
    void SetLevel(int) override {}
    bool IsUpgradeable() const override { return false; }
    std::optional<double> CostToUpgrade(const KelvSessionPlayer&) const override { return std::nullopt; }
    void PurchaseUpgrade(KelvSessionPlayer& player, double discountPercentage) override;
    int NumUpgradesPurchased() const override { return 0; }

protected:
    std::shared_ptr<KelvAsset> CloneSpecific() const override;
};

}  // namespace quorvel
