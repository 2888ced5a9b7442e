/*
 * Answers questions about a half-made map by walking its graph of links and by joining and
 * trimming its shapes. Indices are positions in the draft's lists and go unchecked, so they hold
 * only while those lists keep their order. Link alone changes the draft.
 */
#include "tools/mapmaker/core/draft.hpp"

#include <algorithm>
#include <cctype>
#include <numeric>
#include <stdexcept>

namespace quorvel::mapmaker {

void Draft::Link(Index a, Index b, LinkKind kind) {
    // Stored at both ends, so that StepsFrom and IsOnFrontier need only look at one territory's
    // own links. Linking a pair again replaces its kind.
    Territories[a].Links[b] = kind;
    Territories[b].Links[a] = kind;
}

std::vector<int> Draft::StepsFrom(Index start, const std::vector<Index>& within) const {
    std::vector<int> steps(Territories.size(), kUnreachable);
    steps[start] = 0;
    std::vector<Index> reached{start};
    // A breadth-first search with `reached` as its queue. The list grows inside the loop, hence an
    // index and not an iterator.
    for (size_t i = 0; i < reached.size(); ++i) {
        for (const auto& [next, kind] : Territories[reached[i]].Links) {
            if (steps[next] == kUnreachable && (within.empty() || std::ranges::count(within, next) > 0)) {
                steps[next] = steps[reached[i]] + 1;
                reached.push_back(next);
            }
        }
    }
    return steps;
}

std::vector<Index> Draft::AllTerritories() const {
    std::vector<Index> all(Territories.size());
    std::iota(all.begin(), all.end(), 0);
    return all;
}

std::vector<Shape> Draft::DrawnAreas() const {
    std::vector<Shape> areas(Territories.size());
    for (const Bonus& bonus : Bonuses) {
        if (bonus.Encloses) {
            continue;
        }
        // Only the rim of the whole bonus moves in, by 1 at a stroke width of 2; borders between
        // its members stay put.
        const Shape inset = AreaOf(bonus.Members).Buffered(-kStrokeWidth / 2);
        for (const Index member : bonus.Members) {
            const Shape inside = Territories[member].Area & inset;
            // Shrinking and regrowing by 0.2 drops whatever is narrower than 0.4.
            areas[member] = inside.Buffered(-0.2).Buffered(0.2).WithoutSpecks(14).Simplified(0.35);
        }
    }
    return areas;
}

Shape Draft::AreaOf(const std::vector<Index>& territories) const {
    std::vector<Shape> areas;
    for (const Index territory : territories) {
        // Grown by 0.5, neighbours overlap and leave no seam in the union, which is then shrunk
        // back.
        areas.push_back(Territories[territory].Area.Buffered(0.5));
    }
    return Shape::Union(areas).Buffered(-0.5);
}

bool Draft::IsOnFrontier(Index territory) const {
    return std::ranges::any_of(Territories[territory].Links, [&](const auto& link) {
        return Territories[link.first].Bonus != Territories[territory].Bonus;
    });
}

Index Draft::BonusNamed(const std::string& name) const {
    const auto found = std::ranges::find(Bonuses, name, &Bonus::Name);
    if (found == Bonuses.end()) {
        throw std::runtime_error("there is no bonus called \"" + name + "\"");
    }
    return found - Bonuses.begin();
}

std::string LinkNameOf(const Bonus& bonus) {
    std::string name = bonus.Name;
    std::erase_if(name, [](unsigned char letter) { return std::isalnum(letter) == 0; });
    return name;
}

}  // namespace quorvel::mapmaker
