/*
 * Holds the steps that kinds of asset share: copying, and checking and paying for an upgrade. The
 * check and the payment both ask the virtual CostToUpgrade for the price, so a kind sets its
 * prices there.
 */
#include "shared/idle/assets/kelv_asset.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/idle/core/kelv_ledger.hpp"
#include "shared/idle/session/kelv_session.hpp"

namespace quorvel {

std::shared_ptr<KelvAsset> KelvAsset::Clone() const {
    std::shared_ptr<KelvAsset> copy = CloneSpecific();
    // The mine's CloneSpecific, for one, leaves the base's fields at their defaults, so they are
    // filled in here.
    copy->ID = ID;
    copy->UpgradeCosts = UpgradeCosts;
    return copy;
}

bool KelvAsset::CanAffordToUpgrade(const KelvSessionPlayer& player) const {
    const std::optional<double> cost = CostToUpgrade(player);
    // Judges the full price: a discounted purchase may still succeed when this is false.
    return cost && player.Money >= *cost;
}

void KelvAsset::TellUpgraded(KelvSessionPlayer& player) {
    if (player.Session().AssetUpgradedOpt) {
        player.Session().AssetUpgradedOpt(player.PlayerID, *this);
    }
}

void KelvAsset::PayForUpgrade(KelvSessionPlayer& player, double discountPercentage, KelvMoneyDestination destination,
                              std::string_view what) const {
    const std::optional<double> cost = CostToUpgrade(player);
    Assert::Fatal(cost.has_value(), "no cost");
    // A discount of 0.25 turns 200 into 150; one of 1.2 would give -40, which becomes 0.
    const double price = std::max((1 - discountPercentage) * *cost, 0.0);
    if (player.Money < price) {
        throw UserConsumeableException(fmt::format("Sorry, you can't afford to upgrade this {}", what));
    }
    if (price > 0) {
        player.ConsumeMoney(price, destination);
    }
}

}  // namespace quorvel
