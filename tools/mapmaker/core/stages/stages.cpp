/*
 * Turns a recipe and its canvas into a draft by running the stages on one Draft, each building on
 * what the earlier ones left in it. It also finds the territory that a recipe refers to, by exact
 * name first and otherwise by the nearest land to a place on the canvas.
 */
#include "tools/mapmaker/core/stages/stages.hpp"

#include <algorithm>
#include <stdexcept>

namespace quorvel::mapmaker {
namespace {

// A reference without words is read as coordinates, of which the first point counts. Words must
// match a town's name exactly, which needs a canvas with geography; without it they end in the
// exception.
Point FindPosition(const Canvas& canvas, const std::string& reference) {
    if (const Phrase position(reference); position.Words.empty()) {
        return canvas.Locate(position.Points()).front();
    }
    if (canvas.Geography()) {
        const std::vector<Town>& towns = canvas.Geography()->Towns();
        if (const auto town = std::ranges::find(towns, reference, &Town::Name); town != towns.end()) {
            return town->Position;
        }
    }
    throw std::runtime_error("there is no territory or town called \"" + reference + "\"");
}

}  // namespace

Draft MakeMap(const Recipe& recipe, const Canvas& canvas) {
    const Statement& title = recipe.Require("map");
    // The head of the statement carries the id as its number 0 and the revision as its number 1.
    Draft draft{.Id = static_cast<int>(Phrase(title.Head).Number(0)),
                .Revision = static_cast<int>(Phrase(title.Head).Number(1)),
                .Name = title.Body,
                .Description = recipe.Require("about").Body,
                .Size = canvas.Size(),
                .IsHopscotch = recipe.Find("hopscotch") != nullptr};
    LayOutLand(draft, recipe, canvas);
    NameTerritories(draft, recipe, canvas);
    MirrorLand(draft, recipe);
    ConnectTerritories(draft, recipe, canvas);
    NumberTerritories(draft, recipe, canvas);
    SpreadNumbers(draft);
    FinishBonuses(draft, recipe);
    AddDistributions(draft, recipe);
    return draft;
}

Index FindTerritory(const Draft& draft, const Canvas& canvas, const std::string& reference) {
    auto found = std::ranges::find(draft.Territories, reference, &Territory::Name);
    if (found == draft.Territories.end()) {
        const Point position = FindPosition(canvas, reference);
        // The nearest territory wins, and the first of several equally near. The draft must
        // already have territories: with none the result would be 0, an index that nothing has.
        found = std::ranges::min_element(
            draft.Territories, {}, [&](const Territory& territory) { return territory.Area.DistanceTo(position); });
    }
    return found - draft.Territories.begin();
}

}  // namespace quorvel::mapmaker
