#pragma once

#include <functional>

#include "shared/ai/common/seat.hpp"

namespace quorvel {

using TerritoryTest = std::function<bool(TerritoryIDType)>;

/// Spreads over the map one step at a time. The first ring is the start itself.
class RingSearch {
public:
    /// Without `canEnter`, it passes through everything.
    RingSearch(const MapDetails& map, std::span<const TerritoryIDType> starts, TerritoryTest canEnter = {});
    RingSearch(const MapDetails& map, TerritoryIDType start, TerritoryTest canEnter = {});

    /// Moves on to the next ring. False when it is empty.
    bool Advance();

    /// In the order in which they were found.
    auto Ring() const { return Keys(_cameFrom) | std::views::drop(_ringStart); }
    int Distance() const { return _distance; }
    bool HasReached(TerritoryIDType id) const { return _cameFrom.contains(id); }
    /// The step before this territory on its way from the start.
    TerritoryIDType CameFrom(TerritoryIDType id) const { return _cameFrom.at(id); }
    /// A shortest way to a territory that has been reached, without the start.
    TerritoryList PathTo(TerritoryIDType id) const;

private:
    const MapDetails& _map;
    TerritoryTest _canEnter;
    Dictionary<TerritoryIDType, TerritoryIDType> _cameFrom;
    std::ptrdiff_t _ringStart = 0;
    int _distance = 0;
};

struct FindNearestBorderResult {
    TerritoryIDType NearestBorder;
    /// How many territories the search looked at first, which is not the number of steps.
    int Depth = 0;
};

/// Finds the way from the hinterland to the front. It is asked once for every stack behind the lines, so it keeps a
/// copy of the map's graph that needs no hashing.
class BorderSearch {
public:
    /// What makes a border: any land that is not our side's, or only an opponent's.
    enum class Facing { Anyone, Opponents };

    BorderSearch(const Seat& seat, Facing facing);

    std::optional<FindNearestBorderResult> FindNearestBorder(TerritoryIDType start);
    /// The neighbour from which a border is found soonest without turning back; the first of equals.
    std::optional<TerritoryIDType> MoveTowardsNearestBorder(TerritoryIDType from);

private:
    int IndexOf(TerritoryIDType id) const;
    TerritoryIDType IDAt(int index) const;
    std::span<const int> LinksOf(int index) const;
    std::optional<FindNearestBorderResult> Search(int start, std::optional<int> exclude, int depthLimit);

    const MapDetails& _map;
    std::vector<int> _links;
    /// Where each territory's links begin, and at last where they all end.
    std::vector<int> _firstLink;
    std::vector<bool> _isBorder;

    // Scratch space. A territory is visited when its mark is the number of the current search.
    std::vector<int> _marks;
    std::vector<int> _queue;
    int _searches = 0;
};

}  // namespace quorvel
