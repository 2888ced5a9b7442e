#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "shared/protocol/map_design/svg_map_commands.hpp"

namespace quorvel {

/// One painted element of a drawing, with its transforms applied and its style resolved.
struct SvgShape {
    std::string ID;
    DrawPath Path;
    std::optional<BeginFill> Fill;
    std::optional<LineStyle> Stroke;
};

struct SvgDrawing {
    glm::vec2 Size{0};
    /// In painting order.
    std::vector<SvgShape> Shapes;
};

/// Reads an SVG document as drawing programs save it: paths, basic shapes, groups, clones, transforms, units and
/// styles. A group that is named as a territory or bonus link becomes one shape, and a gradient its average colour.
/// Text, pictures, dashes, clipping and filters are left out. Throws `FormatError`, naming the element at fault.
SvgDrawing ReadSvg(std::string_view text);

/// The same as a map's drawing commands. Also throws when a territory's or bonus link's id is malformed or repeated.
SvgMapCommands SvgToCommands(std::string_view text, int visionRevision = 0);

}  // namespace quorvel
