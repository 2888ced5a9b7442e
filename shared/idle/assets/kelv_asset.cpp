#include "shared/idle/assets/kelv_asset.hpp"

#include "shared/idle/session/kelv_session.hpp"

namespace quorvel {

std::shared_ptr<KelvAsset> KelvAsset::Clone() const {
    std::shared_ptr<KelvAsset> copy = CloneSpecific();
    copy->ID = ID;
    copy->UpgradeCosts = UpgradeCosts;
    return copy;
}

bool KelvAsset::CanAffordToUpgrade(const KelvSessionPlayer& player) const {
    const std::optional<double> cost = CostToUpgrade(player);
    return cost && player.Money >= *cost;
}

void KelvAsset::TellUpgraded(KelvSessionPlayer& player) {
    if (player.Session().AssetUpgradedOpt) {
        player.Session().AssetUpgradedOpt(player.PlayerID, *this);
    }
}

}  // namespace quorvel
