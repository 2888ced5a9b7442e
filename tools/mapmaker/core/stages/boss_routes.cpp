#include "tools/mapmaker/core/stages/boss_routes.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "tools/mapmaker/core/geometry/noise.hpp"

namespace quorvel::mapmaker {
namespace {

constexpr int kAttempts = 6000;
constexpr int kTriesPerAttempt = 3000;
constexpr int kLayoutsToCompare = 30;

/// The ids of the routes as a map of their own, on which consecutive ids are connected.
Draft RouteNetwork(const std::vector<std::vector<int>>& routes) {
    Draft network;
    for (const std::vector<int>& route : routes) {
        std::optional<Index> previous;
        for (const int id : route) {
            const Index stop = std::ranges::find(network.Territories, id, &Territory::Id) - network.Territories.begin();
            if (stop == network.Territories.size()) {
                network.Territories.push_back({.Id = id});
            }
            if (previous) {
                network.Link(*previous, stop, LinkKind::Border);
            }
            previous = stop;
        }
    }
    return network;
}

std::vector<std::vector<int>> AllSteps(const Draft& draft) {
    std::vector<std::vector<int>> steps;
    for (const Index territory : draft.AllTerritories()) {
        steps.push_back(draft.StepsFrom(territory));
    }
    return steps;
}

/// A backtracking search, started afresh many times because one bad early choice can take long to undo.
class RouteSearch {
public:
    /// The territory of each stop, once it has one.
    using Layout = std::vector<std::optional<Index>>;

    RouteSearch(const Draft& draft, const Draft& network, uint64_t seed)
        : _draft(draft), _network(network), _mapSteps(AllSteps(draft)), _routeSteps(AllSteps(network)), _dice(seed) {
        for (const Territory& stop : network.Territories) {
            const auto pinned = std::ranges::find(draft.Territories, stop.Id, &Territory::Id);
            _pinned.push_back(pinned == draft.Territories.end()
                                  ? std::nullopt
                                  : std::optional<Index>(pinned - draft.Territories.begin()));
        }
    }

    Layout FindBest() {
        if (!_pinned.at(0)) {
            throw std::runtime_error("the territory on which the boss starts must be pinned");
        }
        std::vector<Layout> found;
        for (int attempt = 0; attempt < kAttempts && found.size() < kLayoutsToCompare; ++attempt) {
            _layout = _pinned;
            _triesLeft = kTriesPerAttempt;
            if (Place(0)) {
                found.push_back(_layout);
            }
        }
        if (found.empty()) {
            throw std::runtime_error("the boss routes do not fit between the pinned territories");
        }
        return std::ranges::max(found, {}, [&](const Layout& layout) { return Spread(layout); });
    }

private:
    // Routes that stride across the map look better than routes that coil.
    int Spread(const Layout& layout) const {
        int spread = 0;
        for (const auto& a : layout) {
            for (const auto& b : layout) {
                spread += _mapSteps[*a][*b];
            }
        }
        return spread;
    }

    bool Fits(Index stop, Index territory) const {
        if (_draft.Territories[territory].Id != 0 ||
            _draft.Territories[territory].Links.size() < _network.Territories[stop].Links.size()) {
            return false;
        }
        for (Index other = 0; other < _layout.size(); ++other) {
            if (_layout[other] &&
                (territory == _layout[other] || _mapSteps[territory][*_layout[other]] > _routeSteps[stop][other])) {
                return false;
            }
        }
        return true;
    }

    bool Place(Index stop) {
        if (stop == _layout.size()) {
            return true;
        }
        if (_pinned[stop]) {
            return Place(stop + 1);
        }
        // Stops are in walking order, so the lowest neighbour has been placed.
        const Index previous = *_layout[_network.Territories[stop].Links.begin()->first];
        std::vector<Index> candidates;
        for (const auto& [territory, kind] : _draft.Territories[previous].Links) {
            if (Fits(stop, territory)) {
                candidates.push_back(territory);
            }
        }
        _dice.Shuffle(candidates);
        for (const Index territory : candidates) {
            _layout[stop] = territory;
            if (--_triesLeft > 0 && Place(stop + 1)) {
                return true;
            }
        }
        _layout[stop].reset();
        return false;
    }

    const Draft& _draft;
    const Draft& _network;
    std::vector<std::vector<int>> _mapSteps;
    std::vector<std::vector<int>> _routeSteps;
    Dice _dice;
    Layout _pinned;
    Layout _layout;
    int _triesLeft = 0;
};

}  // namespace

void LayBossRoutes(Draft& draft, const std::vector<std::vector<int>>& routes, uint64_t seed) {
    const Draft network = RouteNetwork(routes);
    const RouteSearch::Layout layout = RouteSearch(draft, network, seed).FindBest();
    for (const Index stop : network.AllTerritories()) {
        for (const auto& [next, kind] : network.Territories[stop].Links) {
            if (!draft.Territories[*layout[stop]].Links.contains(*layout[next])) {
                throw std::runtime_error("consecutive stops of a boss route are pinned to unconnected territories");
            }
        }
        draft.Territories[*layout[stop]].Id = network.Territories[stop].Id;
    }
}

}  // namespace quorvel::mapmaker
