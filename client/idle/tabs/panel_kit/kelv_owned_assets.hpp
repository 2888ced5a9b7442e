#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "shared/idle/session/kelv_session_player.hpp"

namespace quorvel {

/// The session player's assets of one kind, in the order they are held.
template <class Asset>
std::vector<std::shared_ptr<Asset>> OwnedAssets(const KelvSessionPlayer& player) {
    std::vector<std::shared_ptr<Asset>> owned;
    for (const auto& [id, asset] : player.AssetsOwned) {
        if (auto typed = std::dynamic_pointer_cast<Asset>(asset)) {
            owned.push_back(std::move(typed));
        }
    }
    return owned;
}

/// The same in the order of `orderKey`, a member or a function of the asset; assets of one key keep their order.
template <class Asset, class OrderKey>
std::vector<std::shared_ptr<Asset>> OwnedAssets(const KelvSessionPlayer& player, OrderKey orderKey) {
    std::vector<std::shared_ptr<Asset>> owned = OwnedAssets<Asset>(player);
    std::ranges::stable_sort(
        owned, {}, [&orderKey](const std::shared_ptr<Asset>& asset) { return std::invoke(orderKey, *asset); });
    return owned;
}

}  // namespace quorvel
