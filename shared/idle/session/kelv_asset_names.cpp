/*
 * Turns a building into text for the player, based on whether its ID is a real name or only a
 * label. A real name is used as it is; a label is replaced by the place where the level puts the
 * building plus its kind. IsLabel makes that choice for the place, the name and the title alike,
 * so the three agree.
 */
#include "shared/idle/session/kelv_asset_names.hpp"

#include <algorithm>

#include "shared/idle/assets/kelv_asset.hpp"
#include "shared/idle/assets/smelter_or_crafter.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {
namespace {

// Compares with ASCII directly, so the result does not depend on the locale.
bool IsAsciiLower(char c) {
    return c >= 'a' && c <= 'z';
}

bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

/// A label that a level's maker gave for the level's own use: lower-case letters, then digits or nothing.
bool IsLabel(const std::string& id) {
    // At least one letter is needed and only digits may follow: "mine" and "mine12" are labels,
    // while "Mine1", "12", "mine1a" and an empty ID are not.
    const auto digits = std::ranges::find_if_not(id, IsAsciiLower);
    return digits != id.begin() && std::all_of(digits, id.end(), IsAsciiDigit);
}

}  // namespace

std::string KelvAssetKindName(const KelvAsset& asset) {
    switch (asset.Kind()) {
        case KelvAssetKind::ArmyCamp: return "Army Camp";
        case KelvAssetKind::MercenaryCamp: return "Mercenary Camp";
        case KelvAssetKind::Hospital: return "Hospital";
        case KelvAssetKind::Mine: return "Mine";
        case KelvAssetKind::SmelterOrCrafter:
            return static_cast<const KelvAssetSmelterOrCrafter&>(asset).IsSmelter ? "Smelter" : "Crafter";
        case KelvAssetKind::Market: return "Market";
        case KelvAssetKind::Mortar: return "Mortar";
    }
    // Reached only by a kind that the switch does not list.
    return "Building";
}

std::optional<std::string> KelvAssetPlace(const KelvAsset& asset, const KelvSession& session) {
    if (!IsLabel(asset.ID)) {
        return std::nullopt;
    }
    const MapDetails& map = session.Map();
    for (const auto& [location, placed] : session.Level().AllAssetsWithLocations()) {
        if (placed->ID == asset.ID) {
            const KelvRewardLocation at(location);
            // Any location that is not a territory is read as a bonus.
            return at.IsTerritory() ? map.Territory(at.TerritoryID()).Name : map.Bonuses.at(at.BonusID()).Name;
        }
    }
    return std::nullopt;
}

std::string KelvAssetName(const KelvAsset& asset, const KelvSession& session) {
    if (!IsLabel(asset.ID)) {
        return asset.ID;
    }
    const std::optional<std::string> place = KelvAssetPlace(asset, session);
    // A labelled building that the level does not place is called by its kind alone.
    return place ? *place + " " + KelvAssetKindName(asset) : KelvAssetKindName(asset);
}

std::string KelvAssetTitle(const KelvAsset& asset, const KelvSession& session) {
    // A labelled building's name already ends in its kind, so adding the kind in front would say
    // it twice.
    return IsLabel(asset.ID) ? KelvAssetName(asset, session) : KelvAssetKindName(asset) + ": " + asset.ID;
}

}  // namespace quorvel
