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

// The largest town in the territory, or failing that the nearest.
std::string TownName(const Draft& draft, const Territory& territory, const std::vector<Town>& towns) {
    const Bounds extent = territory.Area.Extent();
    const auto inside = std::ranges::find_if(towns, [&](const Town& town) {
        return extent.Contains(town.Position) && territory.Area.Contains(town.Position) && IsFree(draft, town.Name);
    });
    if (inside != towns.end()) {
        return inside->Name;
    }
    const auto remoteness = [&](const Town& town) {
        return std::pair(!IsFree(draft, town.Name), glm::distance(town.Position, territory.Center));
    };
    return std::ranges::min(towns, {}, remoteness).Name;
}

/// Makes names from stems and endings, using every stem before any comes round again.
class NameSmith {
public:
    NameSmith(const Recipe& recipe, uint64_t seed)
        : _dice(seed),
          _stems(recipe.ItemsOf("stems")),
          _inland(recipe.ItemsOf("endings")),
          _coastal(recipe.ItemsOf("coasts")) {
        _dice.Shuffle(_stems);
    }

    std::string Invent(const Draft& draft, bool onCoast) {
        const std::vector<std::string>& endings =
            onCoast && !_coastal.empty() && _dice.Fraction() < 0.55 ? _coastal : _inland;
        for (size_t attempt = 0; attempt < _stems.size() * endings.size(); ++attempt) {
            const std::string& stem = _stems[(_used + attempt / endings.size()) % _stems.size()];
            const std::string& ending = endings[_dice.Below(endings.size())];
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
    NameSmith smith(recipe, canvas.Seed());
    const Shape coast = draft.AreaOf(draft.AllTerritories()).Outline();
    for (Territory& territory : draft.Territories) {
        if (territory.Name.empty()) {
            territory.Name = canvas.Geography() ? TownName(draft, territory, canvas.Geography()->Towns())
                                                : smith.Invent(draft, coast.DistanceTo(territory.Area) < 1);
        }
    }
}

}  // namespace quorvel::mapmaker
