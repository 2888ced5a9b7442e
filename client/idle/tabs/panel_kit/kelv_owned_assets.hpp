#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shared/idle/assets/kelv_asset.hpp"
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

/// An asset that a dialog works on for as long as it is open, which a battle may take from the player meanwhile, and
/// which another session does not hold: it reads as null once the player no longer holds that very asset.
template <class Asset>
class HeldAsset {
public:
    HeldAsset(const KelvSessionPlayer& player, const Asset& asset) : _id(asset.ID) {
        if (const auto found = player.AssetsOwned.find(_id);
            found != player.AssetsOwned.end() && found->second.get() == &asset) {
            _held = found->second;
        }
    }

    Asset* In(const KelvSessionPlayer& player) const {
        const std::shared_ptr<KelvAsset> held = _held.lock();
        const auto found = player.AssetsOwned.find(_id);
        if (!held || found == player.AssetsOwned.end() || found->second != held) {
            return nullptr;
        }
        return dynamic_cast<Asset*>(held.get());
    }

private:
    std::string _id;
    std::weak_ptr<KelvAsset> _held;
};

}  // namespace quorvel
