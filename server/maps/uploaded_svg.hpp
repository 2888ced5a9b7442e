#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/map_design/svg_map_commands.hpp"

namespace quorvel::server {

/// The territories that an uploaded drawing names, in the order in which it draws them.
struct UploadedSvg {
    std::vector<TerritoryIDType> Territories;
    /// What clients draw the map from. Nothing for a drawing that gives itself no size, which has nothing to draw.
    std::optional<SvgMapCommands> Drawing;
};

/// What a designer's SVG must be before it is kept: a document that parses, no larger than the largest map, measured
/// in pixels, with at most 4,000 territories that are shapes with distinct positive ids ("Territory_12"), and, when it
/// gives its size, a drawing that reads. Throws `ServerException` with the error that the designer is shown.
UploadedSvg CheckUploadedSvg(std::string_view svg);

}  // namespace quorvel::server
