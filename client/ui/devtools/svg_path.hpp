#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/math/rect.hpp"

namespace quorvel {

/// An outline traced while developing a drawing, with the box round it. The box's y is its top edge.
struct SVGPath {
    std::optional<std::vector<engine::Vector2>> Points;
    engine::Rect Bounds{0, 0, 0, 0};

    explicit SVGPath(std::optional<std::vector<engine::Vector2>> points);

    /// No points give the empty box at the origin.
    void RecalculateBounds();
    std::string ToString() const;
};

}  // namespace quorvel
