#pragma once

#include <optional>
#include <string>

namespace quorvel {

class KelvAsset;
class KelvSession;

/// The building's kind as the player reads it: "Army Camp", "Smelter", "Crafter".
std::string KelvAssetKindName(const KelvAsset& asset);

/// The name that the player reads for a building. A level may name one ("Copper Hill"); the others carry only a label
/// for the level's own use, a word and a number such as "mine1", and are named by the place where they stand: "Peru
/// Mine". Plain text, not yet made literal.
std::string KelvAssetName(const KelvAsset& asset, const KelvSession& session);
/// The same with its kind where the name leaves it out: "Mine: Copper Hill", "Peru Mine".
std::string KelvAssetTitle(const KelvAsset& asset, const KelvSession& session);
/// Where a building that the level only labels stands, by the territory's or the bonus's name; absent for one that
/// the level names.
std::optional<std::string> KelvAssetPlace(const KelvAsset& asset, const KelvSession& session);

}  // namespace quorvel
