#include "shared/model/map/territory_borders.hpp"

#include <algorithm>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {

std::shared_ptr<const TerritoryBorders> TerritoryBorders::TryCreate(const MapDetails& map) {
    std::shared_ptr<TerritoryBorders> borders(new TerritoryBorders());
    borders->_firstNeighbour.reserve(map.Territories.size() + 1);
    std::size_t position = 0;
    for (const auto& [id, territory] : map.Territories) {
        if (static_cast<std::size_t>(id.GetValue()) != ++position) {
            return nullptr;
        }
        borders->_firstNeighbour.push_back(static_cast<std::uint32_t>(borders->_neighbours.size()));
        std::ranges::copy(Keys(territory.ConnectedTo), std::back_inserter(borders->_neighbours));
    }
    borders->_firstNeighbour.push_back(static_cast<std::uint32_t>(borders->_neighbours.size()));
    return borders;
}

std::optional<bool> TerritoryBorders::Connects(TerritoryIDType from, TerritoryIDType to) const {
    const auto index = static_cast<std::size_t>(from.GetValue()) - 1;
    // The last entry closes the last row, and is no territory's own.
    if (index >= _firstNeighbour.size() - 1) {
        return std::nullopt;
    }
    const auto first = _neighbours.begin() + _firstNeighbour[index];
    const auto last = _neighbours.begin() + _firstNeighbour[index + 1];
    return std::find(first, last, to) != last;
}

}  // namespace quorvel
