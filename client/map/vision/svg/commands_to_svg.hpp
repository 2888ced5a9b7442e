#pragma once

#include <functional>
#include <optional>
#include <string>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/geometry/shapes.hpp"
#include "shared/foundation/xml/xml_document.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/protocol/map_design/svg_map_commands.hpp"

namespace quorvel {

/// Turns a map's drawing commands into an SVG document with an element for each sprite that draws something.
namespace CommandsToSvg {

struct SvgColor {
    int RGB = 0;
    float Alpha = 1;

    static SvgColor FromDrawing(ColorZk color);
};

/// Colours to use in place of the drawn ones. Each function may be missing, or give nothing.
struct Overrides {
    std::function<std::optional<SvgColor>(TerritoryIDType)> Fill;
    std::function<std::optional<SvgColor>(TerritoryIDType)> Stroke;
    std::function<std::optional<SvgColor>(const std::string& name)> BonusLinkFill;
};

/// Decorations are numbered "obj1", "obj2" and so on. A file for other programs needs `includeNamespaces`. Throws
/// `FormatError` when two territories or bonus links would have one id in the document.
XmlDocument Go(const SvgMapCommands& root, const Overrides& overrides = {}, bool includeNamespaces = false);

}  // namespace CommandsToSvg

namespace CommandsToBounds {

/// The bounds of each territory and bonus link, by its id. Throws when two have the same id.
Dictionary<std::string, RectangleVM> Go(const SvgMapCommands& root);
/// Takes in control points and the full width of the widest stroke. Inside out for a sprite that draws nothing.
RectangleVM GetBounds(const FlattenedSprite& sprite);

}  // namespace CommandsToBounds

}  // namespace quorvel
