/*
 * Chooses starting territories from a standing in which some are still open for distribution. A
 * caller works out how many picks are enough, grows a cluster around a seed, and fills up from the
 * remaining territories when the cluster falls short. Sets that keep insertion order carry the
 * preference from one step to the next.
 */
#include "shared/ai/common/picking.hpp"

#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel::Picking {
namespace {

using namespace SharedUtility;

// Bounds the recursion of GrowFrom, which would otherwise go as deep as the longest path it
// follows on a large map.
constexpr int kMaxClusterDepth = 30;

bool IsAvailable(const GameStanding& standing, TerritoryIDType id) {
    return standing.Territories.at(id).OwnerPlayerID == TerritoryStanding::AvailableForDistribution;
}

struct Cluster {
    const GameStanding& Standing;
    const MapDetails& Map;
    int Size;
    TerritorySet Picks;
    TerritorySet Traversed;

    bool IsFull() const { return Count(Picks) >= Size; }

    void GrowFrom(TerritoryIDType spot, int depth) {
        // Marked before going deeper, so that loops in the map cannot lead back here.
        Traversed.insert(spot);
        const auto neighbors = Keys(Map.Territories.at(spot).ConnectedTo);
        for (const TerritoryIDType neighbor : neighbors) {
            if (!IsFull() && IsAvailable(Standing, neighbor)) {
                Picks.insert(neighbor);
            }
        }
        // Only after all direct neighbours have had their chance does the search go deeper.
        // Neighbours that were not available are entered too, since open land may lie behind them.
        for (const TerritoryIDType neighbor : neighbors) {
            if (!IsFull() && depth < kMaxClusterDepth && !Traversed.contains(neighbor)) {
                GrowFrom(neighbor, depth + 1);
            }
        }
    }
};

}  // namespace

std::optional<TerritoryList> ScenarioTerritories(const Seat& seat) {
    const DistributionIDType mode = seat.Settings.DistributionModeID;
    if (!seat.Map.IsScenarioDistribution(mode)) {
        return std::nullopt;
    }
    return seat.Map.GetTerritoriesForScenario(mode, seat.Me().ScenarioID);
}

TerritoryList Available(const GameStanding& standing) {
    return Where(Keys(standing.Territories), [&](TerritoryIDType id) { return IsAvailable(standing, id); });
}

int MaxPicks(const Seat& seat) {
    const int limit = seat.Settings.LimitDistributionTerritories;
    // A limit of 4 with 3 playing players gives 12 picks; without a limit, every territory counts.
    return limit > 0 ? SaturatingMultiply(limit, Count(seat.Game.PlayingPlayers())) : Count(seat.Map.Territories);
}

TerritorySet ClusterOut(TerritoryIDType seed, const GameStanding& standing, const MapDetails& map, int maxPicks) {
    Cluster cluster{.Standing = standing, .Map = map, .Size = maxPicks, .Picks = {seed}};
    cluster.GrowFrom(seed, 1);
    return std::move(cluster.Picks);
}

TerritoryList TopUp(TerritorySet picks, const TerritoryList& others, int maxPicks) {
    for (const TerritoryIDType id : others) {
        // An id that is already picked does not raise the count, so duplicates in the list use up
        // no room.
        if (Count(picks) < maxPicks) {
            picks.insert(id);
        }
    }
    return picks.values_container();
}

}  // namespace quorvel::Picking
