/*
 * Completes a map by adding mirrored copies of its bonuses. MirrorLand gathers the bonuses named
 * before the first "copies" statement, and MakeCopies appends a copy of each for every name
 * pattern after the first. The first pattern then renames the originals, which has to wait until
 * the copies have been named after them. New territories and bonuses go on the end, so earlier
 * indices stay valid.
 */
#include <algorithm>
#include <stdexcept>

#include "tools/mapmaker/core/stages/stages.hpp"

namespace quorvel::mapmaker {
namespace {

/// Where a point of the first copy lies in copy number `copy`.
using Symmetry = std::function<Point(Point point, size_t copy)>;

Symmetry ChooseSymmetry(Draft& draft, const std::string& kind) {
    if (kind == "below") {
        // The height doubles before it is captured, so points are reflected in the old bottom
        // edge: at height 80, y 20 goes to 160 - 20 = 140.
        draft.Size.y *= 2;
        return [height = draft.Size.y](Point point, size_t) { return Point(point.x, height - point.y); };
    }
    if (kind == "corners") {
        return [size = draft.Size](Point point, size_t copy) {
            // On a 100 by 80 map, (10, 20) goes to (90, 20) in copy 1, (10, 60) in copy 2 and (90,
            // 60) in copy 3.
            return Point(copy % 2 == 1 ? size.x - point.x : point.x, copy >= 2 ? size.y - point.y : point.y);
        };
    }
    throw std::runtime_error("copies go below or into the corners");
}

void CopyBonus(Draft& draft, Index original, const std::string& pattern, const std::function<Point(Point)>& move) {
    Bonus bonus = draft.Bonuses[original];
    bonus.Name = FillPattern(pattern, bonus.Name);
    for (Index& member : bonus.Members) {
        // Held by value, since the push_back below may move the vector's elements.
        const Territory source = draft.Territories[member];
        // The size before the push is the new index: with 10 territories, members 2 and 3 become
        // 10 and 11. The new bonus's index is found the same way, so it is pushed last.
        draft.Territories[member].Copies.push_back(draft.Territories.size());
        member = draft.Territories.size();
        draft.Territories.push_back({.Name = FillPattern(pattern, source.Name),
                                     .Area = source.Area.Transformed(move),
                                     .Center = move(source.Center),
                                     .Bonus = draft.Bonuses.size()});
    }
    draft.Bonuses.push_back(bonus);
}

void MakeCopies(Draft& draft, const Statement& statement, const std::vector<Index>& originals) {
    const Symmetry symmetry = ChooseSymmetry(draft, statement.Head);
    const std::vector<std::string> patterns = statement.Items();
    for (size_t copy = 1; copy < patterns.size(); ++copy) {
        for (const Index original : originals) {
            CopyBonus(draft, original, patterns[copy], [&](Point point) { return symmetry(point, copy); });
        }
    }
    for (const Index original : originals) {
        Bonus& bonus = draft.Bonuses[original];
        bonus.Name = FillPattern(patterns.at(0), bonus.Name);
        for (const Index member : bonus.Members) {
            draft.Territories[member].Name = FillPattern(patterns.at(0), draft.Territories[member].Name);
        }
    }
}

}  // namespace

void MirrorLand(Draft& draft, const Recipe& recipe) {
    std::vector<Index> originals;
    bool copied = false;
    recipe.ForEach({"bonus", "copies"}, [&](const Statement& statement) {
        if (statement.Keyword == "copies") {
            MakeCopies(draft, statement, originals);
            copied = true;
        } else if (!copied) {
            const Index bonus = draft.BonusNamed(Split(statement.Head, '=').at(0));
            // A bonus with several statements would otherwise be copied once for each.
            if (std::ranges::count(originals, bonus) == 0) {
                originals.push_back(bonus);
            }
        }
    });
}

}  // namespace quorvel::mapmaker
