#include "shared/protocol/map_design/territory_index_painting.hpp"

#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/protocol/clans/clan_war.hpp"
#include "shared/protocol/map_design/outlines.hpp"
#include "shared/protocol/map_design/svg_map_commands.hpp"

namespace quorvel {
namespace {

constexpr int kIndexPixelsPerUnit = 2;

/// An edge of an outline in the picture's pixels, from its top end to its bottom end.
struct IndexEdge {
    double TopX;
    double Top;
    double Bottom;
    /// How far x moves for each pixel down.
    double Slope;
    /// +1 where the outline runs down, -1 where it runs up.
    int Winding;
};

/// The first pixel row or column whose middle lies at or past `at`, kept within [0, size].
int FirstPixelFrom(double at, int size) {
    return static_cast<int>(std::clamp(std::ceil(at - 0.5), 0.0, static_cast<double>(size)));
}

/// The path's edges in the picture's pixels, flat ones left out: they cross no row's middle.
std::vector<IndexEdge> EdgesOf(const DrawPath& path, const MapPicturePlacement& placement) {
    std::vector<IndexEdge> edges;
    for (const Figure& figure : Flatten(path)) {
        const Outline& points = figure.Points;
        for (std::size_t at = 0; points.size() > 2 && at < points.size(); ++at) {
            const glm::vec2 from = points[at];
            const glm::vec2 to = points[(at + 1) % points.size()];
            const double fromX = placement.OffsetX + placement.Scale * from.x;
            const double fromY = placement.OffsetY + placement.Scale * from.y;
            const double toX = placement.OffsetX + placement.Scale * to.x;
            const double toY = placement.OffsetY + placement.Scale * to.y;
            if (fromY == toY) {
                continue;
            }
            const bool down = fromY < toY;
            const double topX = down ? fromX : toX;
            const double top = down ? fromY : toY;
            const double bottom = down ? toY : fromY;
            edges.push_back({topX, top, bottom, ((down ? toX : fromX) - topX) / (bottom - top), down ? 1 : -1});
        }
    }
    return edges;
}

/// The rows of the picture that an edge crosses the middle of.
std::size_t RowsCrossed(const IndexEdge& edge, int height) {
    return static_cast<std::size_t>(FirstPixelFrom(edge.Bottom, height) - FirstPixelFrom(edge.Top, height));
}

/// What filling the path costs at most: a look at each edge for each row it crosses, and a write to each pixel of the
/// rows and columns that it spans.
std::size_t WorkOf(const std::vector<IndexEdge>& edges, const TerritoryIndexImage& image) {
    if (edges.empty()) {
        return 0;
    }
    std::size_t work = 0;
    double top = edges.front().Top;
    double bottom = edges.front().Bottom;
    double left = edges.front().TopX;
    double right = left;
    for (const IndexEdge& edge : edges) {
        work += RowsCrossed(edge, image.Height);
        top = std::min(top, edge.Top);
        bottom = std::max(bottom, edge.Bottom);
        const double otherX = edge.TopX + (edge.Bottom - edge.Top) * edge.Slope;
        left = std::min({left, edge.TopX, otherX});
        right = std::max({right, edge.TopX, otherX});
    }
    const auto rows =
        static_cast<std::size_t>(FirstPixelFrom(bottom, image.Height) - FirstPixelFrom(top, image.Height));
    const auto columns =
        static_cast<std::size_t>(FirstPixelFrom(right, image.Width) - FirstPixelFrom(left, image.Width));
    return work + rows * columns;
}

/// Fills with `index` the pixels whose middles lie inside the outlines, by the path's rule: a scanline at the middle
/// of each row, through the edges that cross it.
void FillPath(std::vector<IndexEdge> edges, GraphicsPathWinding winding, std::uint16_t index,
              TerritoryIndexImage& image) {
    if (edges.empty()) {
        return;
    }
    std::ranges::sort(edges, {}, &IndexEdge::Top);
    const auto lowest = std::ranges::max_element(edges, {}, &IndexEdge::Bottom);
    const int firstRow = FirstPixelFrom(edges.front().Top, image.Height);
    const int endRow = FirstPixelFrom(lowest->Bottom, image.Height);
    const bool evenOdd = winding == GraphicsPathWinding::EVEN_ODD;

    std::vector<const IndexEdge*> active;
    std::vector<std::pair<double, int>> crossings;
    std::size_t next = 0;
    for (int row = firstRow; row < endRow; ++row) {
        const double middle = row + 0.5;
        while (next < edges.size() && edges[next].Top <= middle) {
            active.push_back(&edges[next++]);
        }
        std::erase_if(active, [&](const IndexEdge* edge) { return edge->Bottom <= middle; });
        crossings.clear();
        for (const IndexEdge* edge : active) {
            crossings.emplace_back(edge->TopX + (middle - edge->Top) * edge->Slope, edge->Winding);
        }
        std::ranges::sort(crossings);
        int winding = 0;
        for (std::size_t at = 0; at + 1 < crossings.size(); ++at) {
            winding += crossings[at].second;
            if (evenOdd ? (winding & 1) == 0 : winding == 0) {
                continue;
            }
            const int endColumn = FirstPixelFrom(crossings[at + 1].first, image.Width);
            for (int column = FirstPixelFrom(crossings[at].first, image.Width); column < endColumn; ++column) {
                const std::size_t pixel =
                    (static_cast<std::size_t>(row) * static_cast<std::size_t>(image.Width) + column) * 2;
                image.Indexes[pixel] = static_cast<std::uint8_t>(index & 0xff);
                image.Indexes[pixel + 1] = static_cast<std::uint8_t>(index >> 8);
            }
        }
    }
}

}  // namespace

MapPicturePlacement MapPicturePlacement::Of(double pictureWidth, double pictureHeight, double drawingWidth,
                                            double drawingHeight) {
    const double scale = kMapShare * std::min(pictureWidth / drawingWidth, pictureHeight / drawingHeight);
    return {.Scale = scale,
            .OffsetX = pictureWidth / 2 - scale * drawingWidth / 2,
            .OffsetY = pictureHeight / 2 - scale * drawingHeight / 2};
}

TerritoryIndexImage PaintTerritoryIndex(const SvgMapCommands& drawing) {
    const Thumbnail season = ClanWar::MakeThumbnail(0, 0);
    TerritoryIndexImage image{.Width = season.Width * kIndexPixelsPerUnit,
                              .Height = season.Height * kIndexPixelsPerUnit};
    image.Indexes.assign(
        std::size_t{2} * static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height), 0);
    Assert::Fatal(drawing.Width > 0 && drawing.Height > 0, "A drawing of {} x {} has no territory picture",
                  drawing.Width, drawing.Height);
    const MapPicturePlacement placement =
        MapPicturePlacement::Of(image.Width, image.Height, drawing.Width, drawing.Height);
    const auto eachPath = [&](const auto& take) {
        for (const FlattenedSprite& sprite : drawing.Sprites) {
            if (!sprite.TerritoryID || sprite.BonusLinkName) {
                continue;
            }
            for (const SpriteGraphicsCommand& command : sprite.DrawCommands) {
                if (const auto* path = std::get_if<DrawPath>(&command)) {
                    take(sprite, *path);
                }
            }
        }
    };
    // Counted before anything is painted, so that a drawing made to be costly costs no more than its count.
    std::size_t work = 0;
    eachPath([&](const FlattenedSprite&, const DrawPath& path) { work += WorkOf(EdgesOf(path, placement), image); });
    if (work > kMostTerritoryIndexWork) {
        throw FormatError(
            fmt::format("The drawing is too intricate for a territory picture ({} steps of painting)", work));
    }
    eachPath([&](const FlattenedSprite& sprite, const DrawPath& path) {
        if (image.Territories.empty() || image.Territories.back() != *sprite.TerritoryID) {
            Assert::Fatal(image.Territories.size() < TerritoryIndexImage::kMostTerritories,
                          "Too many territories for a territory picture");
            image.Territories.push_back(*sprite.TerritoryID);
        }
        FillPath(EdgesOf(path, placement), path.winding, static_cast<std::uint16_t>(image.Territories.size()), image);
    });
    return image;
}

}  // namespace quorvel
