#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/idle/tabs/panel_kit/kelv_owned_assets.hpp"
#include "engine/ui/node.hpp"
#include "shared/idle/session/kelv_session_player.hpp"

namespace quorvel {

class KelvAssetArmyCamp;
class KelvAssetHospital;
class KelvAssetMarket;
class KelvAssetMine;
class KelvPanelHost;

/// Pick-one lists of the session player's owned army camps, mines and hospitals, in the order of their index and
/// filtered by `includeOpt` when given. The host is asked only while the list opens; choosing a row calls `cont`
/// with that asset. The flags add the upgrade cost, and what the asset makes or saves, to every row.
namespace KelvUsePower {

void SelectArmyCamp(KelvPanelHost& root, const std::string& msg, bool showCost, bool showArmiesSec,
                    std::function<void(KelvAssetArmyCamp&)> cont,
                    std::function<bool(const KelvAssetArmyCamp&)> includeOpt = {});
void SelectMine(KelvPanelHost& root, const std::string& msg, bool showCost, bool showProd,
                std::function<void(KelvAssetMine&)> cont, std::function<bool(const KelvAssetMine&)> includeOpt = {});
void SelectHospital(KelvPanelHost& root, const std::string& msg, bool showCost, bool showArmiesSaved,
                    std::function<void(KelvAssetHospital&)> cont,
                    std::function<bool(const KelvAssetHospital&)> includeOpt = {});
/// A row of such a list, which ticks as it is chosen, and the list of such rows under its header.
engine::Node TargetOption(const std::vector<engine::Node>& contents, bool horizontal, std::function<void()> onClick);
void OpenTargetList(KelvPanelHost& root, const std::string& header, std::vector<engine::Node> rows);

/// The session player's assets of one kind, in the order of their index when one is given.
template <class Asset>
std::vector<std::shared_ptr<Asset>> Owned(const KelvSessionPlayer& player, int Asset::*index = nullptr) {
    return index ? OwnedAssets<Asset>(player, index) : OwnedAssets<Asset>(player);
}

/// The same for the markets, each with the resources it offers; with no market owned the player is told so and no
/// list opens.
void SelectMarket(KelvPanelHost& root, const std::string& msg, std::function<void(KelvAssetMarket&)> cont);

}  // namespace KelvUsePower
}  // namespace quorvel
