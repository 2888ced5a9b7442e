#include "engine/graphics/opaque_cover.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace quorvel::engine {
namespace {

/// A vertex that draws its tint exactly, whatever lay beneath: fully opaque, and plain wherever it takes no picture.
bool IsOpaquePlain(const UIVertex& vertex, bool hasSource) {
    return vertex.Tint.A == 255 && (!hasSource || vertex.UV.x <= DrawList::kNoTexture.x / 2);
}

float Cross(Vector2 a, Vector2 b) {
    return a.x * b.y - a.y * b.x;
}

/// Whether the polygon, taken in order, turns one way once round, and has all four corners of `box` inside it or
/// on its edges. A fan of triangles about a polygon's first corner covers each pixel inside a convex outline once.
bool ConvexAndHolds(const std::vector<Vector2>& outline, const Rect& box) {
    // Most runs, such as a glyph's or a corner's, are far too small, which their bounds tell at once.
    Vector2 min = outline.front();
    Vector2 max = min;
    for (const Vector2& point : outline) {
        min = glm::min(min, point);
        max = glm::max(max, point);
    }
    if (min.x > box.XMin() || min.y > box.YMin() || max.x < box.XMax() || max.y < box.YMax()) {
        return false;
    }
    const std::size_t count = outline.size();
    float sign = 0;
    double turned = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Vector2 edge = outline[(i + 1) % count] - outline[i];
        const Vector2 next = outline[(i + 2) % count] - outline[(i + 1) % count];
        const float turn = Cross(edge, next);
        if (turn != 0) {
            if (sign != 0 && (turn > 0) != (sign > 0)) {
                return false;
            }
            sign = turn;
        }
        turned += std::atan2(static_cast<double>(turn), static_cast<double>(glm::dot(edge, next)));
    }
    // Once round, not twice: a star drawn in one stroke turns one way too.
    if (sign == 0 || std::abs(std::abs(turned) - 2 * std::numbers::pi) > 0.01) {
        return false;
    }
    const std::array<Vector2, 4> corners = {box.Min(), Vector2(box.XMax(), box.Y), box.Max(),
                                            Vector2(box.X, box.YMax())};
    for (std::size_t i = 0; i < count; ++i) {
        const Vector2 edge = outline[(i + 1) % count] - outline[i];
        for (const Vector2& corner : corners) {
            if (Cross(edge, corner - outline[i]) * sign < 0) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

std::optional<OpaqueCover> OpaqueCoverOf(const DrawList& list, const Rect& area) {
    // With a pixel to spare, for the smoothing of edges and the rounding of corners to the renderer's grid.
    const Rect box = area.Expanded(1);
    const std::span<const UIVertex> vertices = list.Vertices();
    const std::span<const std::uint32_t> indices = list.Indices();
    const std::span<const DrawList::Batch> batches = list.Batches();
    std::optional<OpaqueCover> last;
    std::vector<Vector2> outline;
    for (std::size_t b = 0; b < batches.size(); ++b) {
        const DrawList::Batch& batch = batches[b];
        const Rect clip = batch.Clip;
        if (clip.XMin() > area.XMin() || clip.YMin() > area.YMin() || clip.XMax() < area.XMax() ||
            clip.YMax() < area.YMax()) {
            continue;
        }
        const bool hasSource = batch.Source != nullptr;
        const std::uint32_t end = batch.FirstIndex + batch.IndexCount;
        // The fan being followed: its first index, and its outline so far.
        std::optional<std::uint32_t> fanStart;
        const auto close = [&] {
            if (fanStart && outline.size() >= 3 && ConvexAndHolds(outline, box)) {
                last = OpaqueCover{b, *fanStart};
            }
            fanStart.reset();
            outline.clear();
        };
        for (std::uint32_t at = batch.FirstIndex; at + 3 <= end; at += 3) {
            const UIVertex& a = vertices[indices[at]];
            const UIVertex& c = vertices[indices[at + 2]];
            const bool opaque = IsOpaquePlain(a, hasSource) && IsOpaquePlain(vertices[indices[at + 1]], hasSource) &&
                                IsOpaquePlain(c, hasSource);
            const bool continues =
                fanStart && opaque && indices[at] == indices[*fanStart] && indices[at + 1] == indices[at - 1];
            if (!continues) {
                close();
                if (!opaque) {
                    continue;
                }
                fanStart = at;
                outline = {a.Position, vertices[indices[at + 1]].Position};
            }
            outline.push_back(c.Position);
        }
        close();
    }
    return last;
}

}  // namespace quorvel::engine
