/*
 * Gives each territory its id, with 0 standing for one that has none yet. Pins go first, then boss
 * routes, and the ids left over fill the remaining territories in draft order. Pinning spreads
 * along links, so these must be in place beforehand. A recipe that cannot be met, such as an id
 * pinned twice or no neighbour left, ends in an exception.
 */
#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "tools/mapmaker/core/stages/boss_routes.hpp"
#include "tools/mapmaker/core/stages/stages.hpp"

namespace quorvel::mapmaker {
namespace {

bool IsUsed(const Draft& draft, int id) {
    return std::ranges::count(draft.Territories, id, &Territory::Id) > 0;
}

void Assign(Draft& draft, Index territory, int id) {
    if (draft.Territories[territory].Id != 0 || IsUsed(draft, id)) {
        throw std::runtime_error(fmt::format("{} or id {} is pinned twice", draft.Territories[territory].Name, id));
    }
    draft.Territories[territory].Id = id;
}

// A territory that borders several of the group is listed more than once, which does not matter to
// callers that look for the nearest or for an empty list.
std::vector<Index> UnnumberedBeside(const Draft& draft, const std::vector<Index>& group) {
    std::vector<Index> free;
    for (const Index member : group) {
        for (const auto& [neighbor, kind] : draft.Territories[member].Links) {
            if (draft.Territories[neighbor].Id == 0) {
                free.push_back(neighbor);
            }
        }
    }
    return free;
}

/// The unnumbered territory next to one of `group` that is nearest to a point.
Index NearestBeside(const Draft& draft, const std::vector<Index>& group, Point to) {
    const std::vector<Index> free = UnnumberedBeside(draft, group);
    if (free.empty()) {
        throw std::runtime_error("no unnumbered territory is left there");
    }
    return std::ranges::min(free, {},
                            [&](Index territory) { return glm::distance(draft.Territories[territory].Center, to); });
}

// The first id goes to `start`, and the others spread out from there.
void PinAround(Draft& draft, const std::vector<int>& ids, Index start) {
    std::vector<Index> group;
    for (const int id : ids) {
        // Distance is measured from the start and not from the last pick, so the ids form a
        // cluster rather than a chain.
        group.push_back(group.empty() ? start : NearestBeside(draft, group, draft.Territories[start].Center));
        Assign(draft, group.back(), id);
    }
}

void PinBeside(Draft& draft, const std::vector<int>& ids, const std::vector<int>& neighborIds) {
    std::vector<Index> group = draft.AllTerritories();
    std::erase_if(
        group, [&](Index territory) { return std::ranges::count(neighborIds, draft.Territories[territory].Id) == 0; });
    // Fewer territories than ids means that some id is not on the map yet. An id listed twice
    // fails here too.
    if (group.size() != neighborIds.size()) {
        throw std::runtime_error("the territories to stand beside must be pinned first");
    }
    // When the first rank is full, a second forms behind it.
    std::vector<Index> rank;
    for (const int id : ids) {
        // With three free neighbours and five ids, three go beside the group and two beside those
        // three. Within a rank, the territory nearest the middle of the map comes first.
        rank.push_back(NearestBeside(draft, UnnumberedBeside(draft, group).empty() ? rank : group, draft.Size / 2.0));
        Assign(draft, rank.back(), id);
    }
}

// "IDS at PLACE" or "IDS beside IDS".
void Pin(Draft& draft, const Canvas& canvas, const std::string& item) {
    // Tried first, so an item that contains both words is read as "at".
    if (const auto at = SplitOnce(item, " at ")) {
        PinAround(draft, ParseIds(at->first), FindTerritory(draft, canvas, at->second));
    } else if (const auto beside = SplitOnce(item, " beside ")) {
        PinBeside(draft, ParseIds(beside->first), ParseIds(beside->second));
    } else {
        throw std::runtime_error(fmt::format("\"{}\" does not say where", item));
    }
}

void NumberTheRest(Draft& draft, const Statement* exactIds) {
    std::vector<int> ids =
        ParseIds(exactIds != nullptr ? exactIds->Head : fmt::format("1-{}", draft.Territories.size()));
    // With 5 territories and id 2 pinned, 1, 3, 4 and 5 are left. If 9 is pinned instead, 1 to 4
    // are given out and 5 stays unused.
    std::erase_if(ids, [&](int id) { return IsUsed(draft, id); });
    const auto unnumbered = std::ranges::count(draft.Territories, 0, &Territory::Id);
    // The counts must agree for an exact list, or the loop below would run past its end or leave
    // ids over. The default range cannot run short, since each pinned territory removes at most
    // one id.
    if (exactIds != nullptr && std::ssize(ids) != unnumbered) {
        throw std::runtime_error(fmt::format("{} ids are left for {} territories", ids.size(), unnumbered));
    }
    for (auto id = ids.begin(); Territory & territory : draft.Territories) {
        if (territory.Id == 0) {
            territory.Id = *id++;
        }
    }
}

}  // namespace

void NumberTerritories(Draft& draft, const Recipe& recipe, const Canvas& canvas) {
    recipe.ForEach({"pin"}, [&](const Statement& statement) {
        for (const std::string& item : statement.Items()) {
            Pin(draft, canvas, item);
        }
    });
    // The routes are collected first and laid in a single call, after the pins and before the
    // other ids are given out.
    std::vector<std::vector<int>> routes;
    recipe.ForEach({"boss"}, [&](const Statement& route) { routes.push_back(ParseIds(route.Body)); });
    if (!routes.empty()) {
        LayBossRoutes(draft, routes, canvas.Seed());
    }
    // Comes last, because it leaves no territory unnumbered.
    NumberTheRest(draft, recipe.Find("ids"));
}

}  // namespace quorvel::mapmaker
