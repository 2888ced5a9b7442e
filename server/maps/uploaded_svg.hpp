#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/model/map/territory_index_image.hpp"
#include "shared/protocol/map_design/svg_map_commands.hpp"

namespace quorvel::server {

/// The territories that an uploaded drawing names, in the order in which it draws them.
struct UploadedSvg {
    std::vector<TerritoryIDType> Territories;
    /// What clients draw the map from. Nothing for a drawing that gives itself no size, which has nothing to draw.
    std::optional<SvgMapCommands> Drawing;
    /// Which territory each pixel of the map's pictures shows, painted from `Drawing`, for the pictures of its games.
    /// Nothing for a drawing that would cost more than `kMostTerritoryIndexWork` to paint: its games show the map's
    /// own picture.
    std::optional<TerritoryIndexImage> Territory;
};

/// What an upload may cost the server to read and every device to draw, at most. Each refusal names its limit. The
/// check takes time linear in the text (some 0.1 s for the largest), and runs outside the store's writer
/// (`CheckUploadedSvg` needs no transaction), a few at a time (`UploadSlots`).
struct DrawingLimits {
    /// Of the text, in bytes: six times the largest map that ships with the game, as a drawing program saves it.
    static constexpr std::size_t kLargestText = 3'000'000;
    /// Elements of the document, fifty times as many as the largest map that ships with the game has.
    static constexpr std::size_t kMostElements = 50'000;
    /// Of one element, which the reader looks through for each attribute that it reads.
    static constexpr std::size_t kMostAttributesOfAnElement = 64;
    // The outlines, crossings included, are bounded by `OutlineLimits` (shared/protocol/map_design/outlines.hpp).
};

/// What a designer's SVG must be before it is kept: a document that parses, within `DrawingLimits`, no larger than
/// the largest map, measured in pixels, with at most 4,000 territories that are shapes with distinct positive ids
/// ("Territory_12"), and, when it gives its size, a drawing that reads, whose filled shapes cross themselves within
/// `OutlineLimits`, so that no device spends minutes on it; the territory picture is painted from that drawing. Throws
/// `ServerException` with the error that the designer is shown: `VisionTooBig`, with the limit, for what is too large
/// or costly.
UploadedSvg CheckUploadedSvg(std::string_view svg);

}  // namespace quorvel::server
