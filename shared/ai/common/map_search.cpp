#include "shared/ai/common/map_search.hpp"

#include <limits>

#include "shared/foundation/collections/sequences.hpp"

namespace quorvel {

using SharedUtility::Count;

RingSearch::RingSearch(const MapDetails& map, std::span<const TerritoryIDType> starts, TerritoryTest canEnter)
    : _map(map), _canEnter(std::move(canEnter)) {
    for (const TerritoryIDType start : starts) {
        _cameFrom.emplace(start, start);
    }
}

RingSearch::RingSearch(const MapDetails& map, TerritoryIDType start, TerritoryTest canEnter)
    : RingSearch(map, std::span(&start, 1), std::move(canEnter)) {}

bool RingSearch::Advance() {
    const std::ptrdiff_t ringEnd = std::ssize(_cameFrom);
    for (; _ringStart < ringEnd; ++_ringStart) {
        const TerritoryIDType from = _cameFrom.nth(_ringStart)->first;
        for (const TerritoryIDType to : Keys(_map.Territories.at(from).ConnectedTo)) {
            if (!HasReached(to) && (!_canEnter || _canEnter(to))) {
                _cameFrom.emplace(to, from);
            }
        }
    }
    ++_distance;
    return _ringStart < std::ssize(_cameFrom);
}

TerritoryList RingSearch::PathTo(TerritoryIDType id) const {
    TerritoryList path;
    for (; CameFrom(id) != id; id = CameFrom(id)) {
        path.push_back(id);
    }
    std::ranges::reverse(path);
    return path;
}

BorderSearch::BorderSearch(const Seat& seat, Facing facing) : _map(seat.Map), _marks(_map.Territories.size()) {
    const std::vector<bool> isAcross = SharedUtility::Select(Keys(_map.Territories), [&](TerritoryIDType id) {
        return facing == Facing::Anyone ? !seat.IsFriendly(id) : seat.IsOpponent(seat.OwnerOf(id));
    });
    for (const TerritoryDetails& territory : Values(_map.Territories)) {
        _firstLink.push_back(Count(_links));
        bool isBorder = false;
        for (const TerritoryIDType neighbor : Keys(territory.ConnectedTo)) {
            _links.push_back(IndexOf(neighbor));
            isBorder = isBorder || isAcross[_links.back()];
        }
        _isBorder.push_back(isBorder);
    }
    _firstLink.push_back(Count(_links));
}

std::optional<FindNearestBorderResult> BorderSearch::FindNearestBorder(TerritoryIDType start) {
    return Search(IndexOf(start), std::nullopt, std::numeric_limits<int>::max());
}

std::optional<TerritoryIDType> BorderSearch::MoveTowardsNearestBorder(TerritoryIDType from) {
    const int origin = IndexOf(from);
    std::optional<TerritoryIDType> best;
    int bestDepth = std::numeric_limits<int>::max();
    for (const int neighbor : LinksOf(origin)) {
        if (const auto found = Search(neighbor, origin, bestDepth)) {
            best = IDAt(neighbor);
            bestDepth = found->Depth;
        }
    }
    return best;
}

int BorderSearch::IndexOf(TerritoryIDType id) const {
    const auto found = _map.Territories.find(id);
    Assert::Fatal(found != _map.Territories.end(), "Territory {} is not on the map", id);
    return static_cast<int>(found - _map.Territories.begin());
}

TerritoryIDType BorderSearch::IDAt(int index) const {
    return _map.Territories.nth(index)->first;
}

std::span<const int> BorderSearch::LinksOf(int index) const {
    return {_links.data() + _firstLink[index], _links.data() + _firstLink[index + 1]};
}

// The start is left unmarked, so it is counted a second time when a neighbour leads back to it.
std::optional<FindNearestBorderResult> BorderSearch::Search(int start, std::optional<int> exclude, int depthLimit) {
    const int mark = ++_searches;
    if (exclude) {
        _marks[*exclude] = mark;
    }
    _queue.assign(1, start);
    for (int depth = 0; depth < depthLimit && depth < std::ssize(_queue); ++depth) {
        const int current = _queue[depth];
        if (_isBorder[current]) {
            return FindNearestBorderResult{IDAt(current), depth};
        }
        for (const int next : LinksOf(current)) {
            if (_marks[next] != mark) {
                _marks[next] = mark;
                _queue.push_back(next);
            }
        }
    }
    return std::nullopt;
}

}  // namespace quorvel
