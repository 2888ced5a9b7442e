#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {

struct MapDetails;

/// The borders of a map as one array of neighbours per territory, in the order of the map's own lists. A turn asks
/// about borders for every move twice, and on a map of many thousand territories each `TerritoryDetails` and its
/// table of connections lie in memory of their own: this puts every border within a few cache lines of its
/// neighbours. It copies the map as it stands, so it belongs to a map that no longer changes.
class TerritoryBorders {
public:
    /// Null unless the map numbers its territories 1, 2, 3 and so on in the order that it lists them, as maps do; for
    /// any other, ask the map.
    static std::shared_ptr<const TerritoryBorders> TryCreate(const MapDetails& map);

    /// Whether a border leads from the one to the other, or nothing when `from` is no territory of the map.
    std::optional<bool> Connects(TerritoryIDType from, TerritoryIDType to) const;

private:
    TerritoryBorders() = default;

    /// Where the neighbours of the territory with id i + 1 begin; one more entry closes the last.
    std::vector<std::uint32_t> _firstNeighbour;
    std::vector<TerritoryIDType> _neighbours;
};

}  // namespace quorvel
