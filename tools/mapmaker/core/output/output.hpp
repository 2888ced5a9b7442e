#pragma once

#include <string>

#include "tools/mapmaker/core/draft.hpp"
#include "tools/mapmaker/core/recipe/canvas.hpp"
#include "tools/mapmaker/core/recipe/recipe.hpp"

namespace quorvel::mapmaker {

/// The map's drawing, with the scenery that the recipe asks for.
std::string WriteDrawing(const Draft& draft, const Recipe& recipe, const Canvas& canvas);

/// A drawing laid on the sea and labelled with ids, names and amounts, for the map's author to look over.
std::string WritePreview(const Draft& draft, std::string drawing);

/// The JSON file that goes with the drawing: a line for each territory, bonus and distribution mode.
std::string WriteDetails(const Draft& draft);

}  // namespace quorvel::mapmaker
