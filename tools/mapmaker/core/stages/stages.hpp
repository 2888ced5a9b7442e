#pragma once

#include <string>
#include <vector>

#include "tools/mapmaker/core/draft.hpp"
#include "tools/mapmaker/core/recipe/canvas.hpp"
#include "tools/mapmaker/core/recipe/recipe.hpp"

namespace quorvel::mapmaker {

/// Runs the stages below, in their order.
Draft MakeMap(const Recipe& recipe, const Canvas& canvas);

/// Cuts the land into bonuses and territories.
void LayOutLand(Draft& draft, const Recipe& recipe, const Canvas& canvas);
/// Names the territories that have no name yet, after real towns or from the recipe's stems and endings.
void NameTerritories(Draft& draft, const Recipe& recipe, const Canvas& canvas);
/// Repeats the bonuses that come before a `copies` statement as mirror images.
void MirrorLand(Draft& draft, const Recipe& recipe);
/// Connects neighbours, and adds sea routes until each bonus and the whole map hang together.
void ConnectTerritories(Draft& draft, const Recipe& recipe, const Canvas& canvas);
/// Gives out the ids: pinned ones, those along boss routes, then the rest.
void NumberTerritories(Draft& draft, const Recipe& recipe, const Canvas& canvas);
/// Moves apart the numbers that would be drawn over each other, within their territories.
void SpreadNumbers(Draft& draft);
/// Adds the enclosing bonuses, and gives every bonus its id, worth, colour and box.
void FinishBonuses(Draft& draft, const Recipe& recipe);
void AddDistributions(Draft& draft, const Recipe& recipe);

/// What keeps a finished draft from being a good map, a line for each problem.
std::vector<std::string> FindProblems(const Draft& draft);

/// The territory that a recipe means by a territory's name, a town's name or a position.
Index FindTerritory(const Draft& draft, const Canvas& canvas, const std::string& reference);

}  // namespace quorvel::mapmaker
