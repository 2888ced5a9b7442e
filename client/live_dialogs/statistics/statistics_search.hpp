#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class GameZk;
struct MapDetails;

/// One row of the statistics' search: a bonus or a territory of the map, with a button that shows it there.
struct StatisticsSearchItem {
    std::string Text;
    std::optional<BonusIDType> Bonus;
    std::optional<TerritoryIDType> Territory;
};

namespace StatisticsSearch {

/// "This map has 42 territories and 6 bonuses worth a total of 24 armies per turn.", with the negative ones after.
std::string TotalsText(const GameZk& game, const MapDetails& map, bool commerce);
/// The bonuses and then the territories whose names hold the text, whatever its case, in the map's order. A bonus
/// worth nothing in this game has no row.
std::vector<StatisticsSearchItem> Find(const GameZk& game, const MapDetails& map, std::string_view text, bool commerce);

}  // namespace StatisticsSearch
}  // namespace quorvel
