/*
 * Gives names to the territories that have none yet. Lists in the recipe come first, then towns
 * where there is a geography, and last names made up from stems and endings. Each name is written
 * to the draft at once, because the check for a free name looks there. An empty name marks a
 * territory as still to be named, so no stage replaces a name given earlier.
 */
#include <algorithm>
#include <stdexcept>

#include "tools/mapmaker/core/geometry/noise.hpp"
#include "tools/mapmaker/core/stages/stages.hpp"

namespace quorvel::mapmaker {
namespace {

bool IsFree(const Draft& draft, const std::string& name) {
    return std::ranges::count(draft.Territories, name, &Territory::Name) == 0;
}

// The names go to the bonus's unnamed territories in reading order.
void ApplyList(Draft& draft, const Statement& statement) {
    // Members named before this are skipped. A list may be shorter than the number of unnamed
    // members, but not longer.
    const std::vector<Index>& members = draft.Bonuses[draft.BonusNamed(statement.Head)].Members;
    for (const std::string& name : statement.Items()) {
        const auto unnamed =
            std::ranges::find_if(members, [&](Index member) { return draft.Territories[member].Name.empty(); });
        if (unnamed == members.end()) {
            throw std::runtime_error("no territory is left to be called " + name);
        }
        draft.Territories[*unnamed].Name = name;
    }
}

// Each territory takes the name of its largest town. Those with none then take the nearest that is left, or,
// where the recipe can invent names, stay unnamed once every town is taken.
void NameAfterTowns(Draft& draft, std::vector<Town> towns, const Shape& land, bool canInvent) {
    // Without this, the second pass below could pick a town outside the land.
    std::erase_if(towns, [&](const Town& town) { return !land.Contains(town.Position); });
    for (Territory& territory : draft.Territories) {
        // Takes the first match, so the result is the largest town as long as the towns come in
        // order of size.
        const auto largest = std::ranges::find_if(towns, [&](const Town& town) {
            return territory.Area.Contains(town.Position) && IsFree(draft, town.Name);
        });
        if (territory.Name.empty() && largest != towns.end()) {
            territory.Name = largest->Name;
        }
    }
    // A separate pass, so that a town inside some territory is not taken by an unnamed neighbour
    // before that territory has had its turn.
    for (Territory& territory : draft.Territories) {
        const auto remoteness = [&](const Town& town) {
            // False sorts before true, so a free town 30 away beats a taken one 5 away.
            return std::pair(!IsFree(draft, town.Name), glm::distance(town.Position, territory.Center));
        };
        if (territory.Name.empty() && !towns.empty()) {
            const Town& nearest = *std::ranges::min_element(towns, {}, remoteness);
            // The nearest is a taken name when no town is free. It is then left out if names can
            // be invented, and used again if not.
            territory.Name = canInvent && !IsFree(draft, nearest.Name) ? "" : nearest.Name;
        }
    }
}

/// Makes names from stems and endings, using every stem before any comes round again.
class NameSmith {
public:
    NameSmith(const Recipe& recipe, uint64_t seed)
        : _dice(seed),
          _stems(recipe.ItemsOf("stems")),
          _inland(recipe.ItemsOf("endings")),
          _coastal(recipe.ItemsOf("coasts")) {
        // The order depends on the seed, so the same recipe and seed give the same names.
        _dice.Shuffle(_stems);
    }

    std::string Invent(const Draft& draft, bool onCoast) {
        // The dice are rolled just for coastal territories, and then when there are coastal
        // endings.
        const std::vector<std::string>& endings =
            onCoast && !_coastal.empty() && _dice.Fraction() < 0.55 ? _coastal : _inland;
        // With no stems or no endings the loop does not run, so nothing is divided by zero and the
        // error below is thrown.
        for (size_t attempt = 0; attempt < _stems.size() * endings.size(); ++attempt) {
            // Each stem gets as many tries as there are endings: with 3 endings and _used at 4,
            // attempts 0 to 2 use stem 4 and attempts 3 to 5 stem 5, wrapping round at the end.
            const std::string& stem = _stems[(_used + attempt / endings.size()) % _stems.size()];
            const std::string& ending = endings[_dice.Below(endings.size())];
            // Refuses a doubled letter at the joint, as in "Salt" with "*ton".
            const bool stutters = ending.starts_with('*') && ending[1] == stem.back();
            if (const std::string name = FillPattern(ending, stem); !stutters && IsFree(draft, name)) {
                ++_used;
                return name;
            }
        }
        throw std::runtime_error("there are too few stems and endings to name every territory");
    }

private:
    Dice _dice;
    std::vector<std::string> _stems;
    std::vector<std::string> _inland;
    std::vector<std::string> _coastal;
    size_t _used = 0;
};

}  // namespace

void NameTerritories(Draft& draft, const Recipe& recipe, const Canvas& canvas) {
    recipe.ForEach({"called"}, [&](const Statement& statement) { ApplyList(draft, statement); });
    const Shape land = draft.AreaOf(draft.AllTerritories());
    // A wilderness has too few towns for its territories, and takes invented names for the rest.
    const bool canInvent = !recipe.ItemsOf("stems").empty();
    if (canvas.Geography()) {
        NameAfterTowns(draft, canvas.Geography()->Towns(), land, canInvent);
        if (!canInvent) {
            return;
        }
    }
    NameSmith smith(recipe, canvas.Seed());
    const Shape coast = land.Outline();
    for (Territory& territory : draft.Territories) {
        // The stems are needed just when a territory is still unnamed here.
        if (territory.Name.empty()) {
            // Territories within 1 of the outline of the whole land count as coastal.
            territory.Name = smith.Invent(draft, coast.DistanceTo(territory.Area) < 1);
        }
    }
}

}  // namespace quorvel::mapmaker
