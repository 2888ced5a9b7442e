/*
 * Finds territories for chains of ids so that consecutive ids sit on connected territories. The
 * chains become a small network of stops, and RouteSearch moves these stops about the map by
 * random swaps until no step is too long, starting afresh when an attempt fails. The draft is only
 * read during the search and gets its ids once a full layout exists. Territories that already have
 * an id never move.
 */
#include "tools/mapmaker/core/stages/boss_routes.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <ranges>
#include <stdexcept>

#include "tools/mapmaker/core/geometry/noise.hpp"

namespace quorvel::mapmaker {
namespace {

constexpr int kAttempts = 80;
constexpr double kHottest = 0.9;
constexpr double kColdest = 0.08;
// Cooling from 0.9 to 0.08 at this rate takes 483 temperatures, so a failed attempt costs about
// 4.8 million moves.
constexpr double kCooling = 0.995;
constexpr int kMovesPerTemperature = 10'000;

/// The ids of the routes as a map of their own, on which consecutive ids are connected.
Draft RouteNetwork(const std::vector<std::vector<int>>& routes) {
    Draft network;
    for (const std::vector<int>& route : routes) {
        std::optional<Index> previous;
        for (const int id : route) {
            // An id met again gives the stop it already has, so routes can share stops: 1 2 3 and
            // 2 4 make four stops, with 2 next to 1, 3 and 4. For a new id the index equals the
            // size, which is where the new stop is then added.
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

std::vector<std::vector<Index>> NeighborsOn(const Draft& draft) {
    std::vector<std::vector<Index>> neighbors;
    for (const Territory& territory : draft.Territories) {
        // The linked territories are copied into a plain list so that AnyOf can pick one by
        // position.
        const auto linked = std::views::keys(territory.Links);
        neighbors.emplace_back(linked.begin(), linked.end());
    }
    return neighbors;
}

/// Simulated annealing: the stops of the routes are shuffled about the map, and consecutive ones pull on each other.
class RouteSearch {
public:
    /// The territory of each stop.
    using Layout = std::vector<Index>;

    // Both drafts are held by reference and must outlive the search. The steps between all
    // territories are worked out once here, because Strain needs them for every move.
    RouteSearch(const Draft& draft, const Draft& network, uint64_t seed)
        : _draft(draft), _network(network), _onMap(NeighborsOn(draft)), _onRoute(NeighborsOn(network)), _dice(seed) {
        for (const Index territory : draft.AllTerritories()) {
            _steps.push_back(draft.StepsFrom(territory));
        }
    }

    Layout Find() {
        // The dice are seeded once and run on, so each attempt scatters the stops from a new point
        // in their sequence.
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            Scatter();
            if (Anneal()) {
                return _layout;
            }
        }
        throw std::runtime_error("the boss routes do not fit between the pinned territories");
    }

private:
    // An id of 0 marks a territory as free.
    bool IsPinned(Index territory) const { return _draft.Territories[territory].Id != 0; }

    void Scatter() {
        std::vector<Index> free = _draft.AllTerritories();
        std::erase_if(free, [&](Index territory) { return IsPinned(territory); });

        _dice.Shuffle(free);
        size_t stopsPlaced = 0;
        _layout.clear();
        _stopOn.assign(_draft.Territories.size(), std::nullopt);
        for (const Index stop : _network.AllTerritories()) {
            // A stop whose id is already on the map must sit there; the others take shuffled free
            // territories in turn.
            const auto pinned = std::ranges::find(_draft.Territories, _network.Territories[stop].Id, &Territory::Id);
            if (pinned != _draft.Territories.end()) {
                _layout.push_back(pinned - _draft.Territories.begin());
            } else if (stopsPlaced < free.size()) {
                _layout.push_back(free[stopsPlaced++]);
            } else {
                throw std::runtime_error("there are too few territories for the boss routes");
            }
            _stopOn[_layout.back()] = stop;
        }
    }

    /// By how many moves the stop on a territory is too far from the stops before and after it.
    int Strain(Index territory) const {
        int strain = 0;
        if (_stopOn[territory]) {
            for (const Index neighbor : _onRoute[*_stopOn[territory]]) {
                // Connected territories are 1 step apart and add 0; a neighbour 3 steps away adds
                // 2. No term is negative, so a strain of 0 means that every neighbour fits.
                strain += _steps[territory][_layout[neighbor]] - 1;
            }
        }
        return strain;
    }

    void Swap(Index a, Index b) {
        // Either territory may be empty, in which case the stop simply moves. Swapping the same
        // pair again undoes the change, and TryMove relies on that.
        std::swap(_stopOn[a], _stopOn[b]);
        for (const Index territory : {a, b}) {
            if (_stopOn[territory]) {
                _layout[*_stopOn[territory]] = territory;
            }
        }
    }

    Index AnyOf(const std::vector<Index>& choices) { return choices[_dice.Below(choices.size())]; }

    void TryMove(double temperature) {
        const Index from = AnyOf(_layout);
        // The target lies next to a stop that `from` should be connected to, so a move mends at
        // least that one step unless it lands on the partner itself. Blind swaps would rarely
        // help.
        const Index to = AnyOf(_onMap[_layout[AnyOf(_onRoute[*_stopOn[from]])]]);
        // A swap would shift the stops on both territories, so neither may be pinned.
        if (IsPinned(from) || IsPinned(to)) {
            return;
        }
        const int before = Strain(from) + Strain(to);
        Swap(from, to);
        const int worsening = Strain(from) + Strain(to) - before;
        // Moves that do no harm are kept. One that adds a strain of 1 stays with a chance of about
        // 0.33 at temperature 0.9 and almost never at 0.08, which lets the search leave dead ends
        // early and settle later.
        if (worsening > 0 && _dice.Fraction() > std::exp(-worsening / temperature)) {
            Swap(from, to);
        }
    }

    bool Anneal() {
        for (double temperature = kHottest; temperature > kColdest; temperature *= kCooling) {
            for (int move = 0; move < kMovesPerTemperature; ++move) {
                TryMove(temperature);
            }
            // The check visits every stop, so it runs once per temperature instead of after each
            // move.
            if (std::ranges::all_of(_layout, [&](Index territory) { return Strain(territory) == 0; })) {
                return true;
            }
        }
        return false;
    }

    const Draft& _draft;
    const Draft& _network;
    std::vector<std::vector<Index>> _onMap;
    std::vector<std::vector<Index>> _onRoute;
    std::vector<std::vector<int>> _steps;
    Dice _dice;
    // This and _stopOn are inverses, from stop to territory and back, and must change together.
    Layout _layout;
    std::vector<std::optional<Index>> _stopOn;
};

}  // namespace

void LayBossRoutes(Draft& draft, const std::vector<std::vector<int>>& routes, uint64_t seed) {
    // The network needs a name of its own because the search keeps a reference to it.
    const Draft network = RouteNetwork(routes);
    const RouteSearch::Layout layout = RouteSearch(draft, network, seed).Find();
    for (const Index stop : network.AllTerritories()) {
        draft.Territories[layout[stop]].Id = network.Territories[stop].Id;
    }
}

}  // namespace quorvel::mapmaker
