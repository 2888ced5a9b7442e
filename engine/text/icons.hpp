#pragma once

#include <string_view>

#include "engine/math/color.hpp"
#include "engine/math/rect.hpp"

namespace quorvel::engine {

class DrawList;

/// Icons come from the Material icon font and go by its names: "close", "arrow_back", "emoji_events".
bool IsIconName(std::string_view name);

/// Draws the icon as large as fits, centred. Throws for a name that the font lacks.
void DrawIcon(DrawList& list, std::string_view name, const Rect& rect, const Color& color);

}  // namespace quorvel::engine
