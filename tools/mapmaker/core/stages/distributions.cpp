/*
 * Fills the draft's distributions, the sets of starting territories that a game can use.
 * AddDistributions builds the full list of standard modes, keeps as many from the front as the
 * recipe gives ids, and hands out the ids in that order. The pickers read links, centres and the
 * frontier, so those must be settled first.
 */
#include <algorithm>
#include <stdexcept>

#include "tools/mapmaker/core/stages/stages.hpp"

namespace quorvel::mapmaker {
namespace {

/// A team's name, and the side of the map that it starts on.
struct Side {
    const char* Name;
    Point Direction;
};

// The best-sheltered territory of each bonus.
std::vector<Scenario> Capitals(const Draft& draft) {
    Scenario capitals;
    for (const Bonus& bonus : draft.Bonuses) {
        const auto shelter = [&](Index member) {
            // Pairs compare their first part first, so a territory off the frontier beats one on
            // it whatever their links; the number of links decides otherwise.
            return std::pair(!draft.IsOnFrontier(member), draft.Territories[member].Links.size());
        };
        if (!bonus.Encloses) {
            capitals.Members.push_back(std::ranges::max(bonus.Members, {}, shelter));
        }
    }
    return {capitals};
}

// The third of the map with the highest scores.
std::vector<Scenario> BestThird(const Draft& draft, const std::function<double(const Territory&)>& score) {
    std::vector<Index> members = draft.AllTerritories();
    // Stable, so that territories with equal scores keep their order and the same draft gives the
    // same choice.
    std::ranges::stable_sort(members, std::greater(), [&](Index member) { return score(draft.Territories[member]); });
    // Rounds down: 20 territories give 6.
    members.resize(members.size() / 3);
    return {{"", members}};
}

std::vector<Scenario> Crossroads(const Draft& draft) {
    return BestThird(draft, [](const Territory& territory) { return static_cast<double>(territory.Links.size()); });
}

std::vector<Scenario> Outskirts(const Draft& draft) {
    // Dividing by the size puts the middle at (0.5, 0.5) and weighs both axes alike: on a 200 by
    // 100 map, the middle of the right edge and that of the bottom edge both score 0.5.
    return BestThird(draft,
                     [&](const Territory& territory) { return glm::length(territory.Center / draft.Size - 0.5); });
}

std::vector<Scenario> Scattered(const Draft& draft) {
    std::vector<Index> members;
    for (const Index territory : draft.AllTerritories()) {
        // A territory is passed over when one already chosen links to it, so the order of the
        // territories decides the result.
        if (std::ranges::none_of(members,
                                 [&](Index member) { return draft.Territories[member].Links.contains(territory); })) {
            members.push_back(territory);
        }
    }
    return {{"", members}};
}

// The sides take turns to pick the territory furthest their way, until half the map is given out.
std::vector<Scenario> Sides(const Draft& draft, const std::vector<Side>& sides) {
    std::vector<Index> free = draft.AllTerritories();
    std::vector<Scenario> scenarios(sides.size());
    // Tested between rounds, so the sides get equally many: with 10 territories and four sides, 10
    // and 6 are above 5 but 2 is not, which makes two picks each.
    while (free.size() > draft.Territories.size() / 2) {
        for (size_t i = 0; i < sides.size(); ++i) {
            const Index pick = std::ranges::max(free, {}, [&](Index territory) {
                // With y growing downwards, north is (0, -1). For the northwest, position (0.1,
                // 0.2) scores -0.3 and beats (0.3, 0.1) with -0.4.
                return glm::dot(draft.Territories[territory].Center / draft.Size, sides[i].Direction);
            });
            std::erase(free, pick);
            scenarios[i].Name = sides[i].Name;
            scenarios[i].Members.push_back(pick);
        }
    }
    return scenarios;
}

std::vector<Distribution> StandardModes(const Draft& draft) {
    // The order matters: a recipe with two ids gets the first two modes. The zeros hold the place
    // of the ids until AddDistributions sets them.
    return {
        {0, "Capitals", "Start in the heart of a bonus.", Capitals(draft)},
        {0, "East and West", "Two teams start on opposite sides.", Sides(draft, {{"West", {-1, 0}}, {"East", {1, 0}}})},
        {0, "Four Corners", "Four teams start in the corners and meet in the middle.",
         Sides(draft,
               {{"Northwest", {-1, -1}}, {"Northeast", {1, -1}}, {"Southwest", {-1, 1}}, {"Southeast", {1, 1}}})},
        {0, "Crossroads", "Start on the territories with the most connections.", Crossroads(draft)},
        {0, "North and South", "Two teams start at the top and the bottom.",
         Sides(draft, {{"North", {0, -1}}, {"South", {0, 1}}})},
        {0, "Outskirts", "Start far from the middle of the map.", Outskirts(draft)},
        {0, "Elbow Room", "No two starting territories are connected.", Scattered(draft)},
    };
}

}  // namespace

void AddDistributions(Draft& draft, const Recipe& recipe) {
    recipe.ForEach({"modes"}, [&](const Statement& statement) {
        const std::vector<int> ids = ParseIds(statement.Head);
        draft.Distributions = StandardModes(draft);
        // Must come before the resize, which would otherwise add blank distributions.
        if (ids.size() > draft.Distributions.size()) {
            throw std::runtime_error("there are not that many kinds of distribution");
        }
        draft.Distributions.resize(ids.size());
        for (size_t i = 0; i < ids.size(); ++i) {
            draft.Distributions[i].Id = ids[i];
        }
    });
}

}  // namespace quorvel::mapmaker
