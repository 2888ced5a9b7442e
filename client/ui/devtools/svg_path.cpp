#include "client/ui/devtools/svg_path.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace quorvel {

SVGPath::SVGPath(std::optional<std::vector<engine::Vector2>> points) : Points(std::move(points)) {
    RecalculateBounds();
}

void SVGPath::RecalculateBounds() {
    if (!Points || Points->empty()) {
        Bounds = {0, 0, 0, 0};
        return;
    }
    const auto [left, right] = std::ranges::minmax(*Points, {}, &engine::Vector2::x);
    const auto [bottom, top] = std::ranges::minmax(*Points, {}, &engine::Vector2::y);
    Bounds = {left.x, top.y, right.x - left.x, top.y - bottom.y};
}

std::string SVGPath::ToString() const {
    return fmt::format("points={} bounds=(x:{:.2f}, y:{:.2f}, width:{:.2f}, height:{:.2f})",
                       Points ? std::to_string(Points->size()) : "null", Bounds.X, Bounds.Y, Bounds.Width,
                       Bounds.Height);
}

}  // namespace quorvel
