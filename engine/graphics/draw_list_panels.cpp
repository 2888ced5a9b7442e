// Rounded rectangles are real geometry with a one-pixel fringe that fades out. That keeps the fragment shader trivial,
// which is what matters on a software renderer.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/graphics/draw_list.hpp"

namespace quorvel::engine {
namespace {

constexpr int kMaxCornerSegments = 24;
constexpr int kShadowSteps = 6;

/// The corners anticlockwise from the top right, as directions from the centre.
constexpr std::array<Vector2, 4> kCornerSides{{{1, 1}, {-1, 1}, {-1, -1}, {1, -1}}};

/// Unit vectors along a quarter circle, from the x axis to the y axis.
std::span<const Vector2> QuarterCircle(int segments) {
    static const auto arcs = [] {
        std::array<std::vector<Vector2>, kMaxCornerSegments + 1> result;
        result[0] = {{1, 0}};
        for (int count = 1; count <= kMaxCornerSegments; ++count) {
            for (int i = 0; i <= count; ++i) {
                const float angle = std::numbers::pi_v<float> / 2 * i / count;
                result[count].emplace_back(std::cos(angle), std::sin(angle));
            }
        }
        return result;
    }();
    return arcs[segments];
}

/// Enough that the chords stray from the arc by less than a tenth of a pixel.
int SegmentsFor(float radiusInPixels) {
    return radiusInPixels >= 0.5f ? static_cast<int>(std::min(std::sqrt(radiusInPixels) + 2, 1.f * kMaxCornerSegments))
                                  : 0;
}

}  // namespace

/// Outlines of one rounded rectangle at different distances from its edge, all with the same number of vertices.
class DrawList::Shape {
public:
    /// What the vertices of a ring look like; the colour runs from the top edge to the bottom edge.
    struct Paint {
        Color Top;
        Color Bottom = Top;
        const Sprite* Picture = nullptr;

        Paint Invisible() const { return {Top.WithAlpha(0), Bottom.WithAlpha(0), Picture}; }
    };

    Shape(DrawList& list, const Rect& rect, const Corners& radius)
        : _list(list), _rect(rect), _radii{radius.TopRight, radius.TopLeft, radius.BottomLeft, radius.BottomRight} {
        for (std::size_t corner = 0; corner < 4; ++corner) {
            _radii[corner] = std::clamp(_radii[corner], 0.f, HalfSide());
            _arcs[corner] = QuarterCircle(SegmentsFor(_radii[corner] / list._pixel));
            _ringSize += _arcs[corner].size();
        }
    }

    /// Adds the outline that lies `offset` outside the edge, and returns its first vertex.
    std::uint32_t Ring(float offset, const Paint& paint) {
        offset = std::max(offset, -HalfSide());
        const std::uint32_t first = _list._vertices.size();
        const Color32 top = _list.Faded(paint.Top.ToBytes());
        const bool isGradient = paint.Top != paint.Bottom;
        for (std::size_t corner = 0; corner < 4; ++corner) {
            const float radius = _arcs[corner].size() > 1 ? std::max(_radii[corner] + offset, 0.f) : 0;
            const Vector2 center = _rect.Center() + kCornerSides[corner] * (_rect.Size() / 2.f + offset - radius);
            for (const Vector2& step : _arcs[corner]) {
                const Vector2 outwards = corner % 2 == 0 ? step : Vector2(step.y, step.x);
                const Vector2 point = center + kCornerSides[corner] * outwards * radius;
                _list.AddVertex(point, isGradient ? GradientAt(point, paint) : top,
                                paint.Picture ? UVAt(point, paint.Picture->Region) : kNoTexture);
            }
        }
        return first;
    }

    /// Adds a ring and the band between it and an earlier one.
    std::uint32_t BandTo(std::uint32_t from, float offset, const Paint& paint) {
        const std::uint32_t ring = Ring(offset, paint);
        _list.AddBand(from, ring, _ringSize, true);
        return ring;
    }

    /// A fan in each corner and an octagon between them; one fan for the whole would be all slivers.
    void FillRing(std::uint32_t ring) {
        std::array<std::uint32_t, 8> octagon;
        for (std::size_t corner = 0; corner < 4; ++corner) {
            const std::uint32_t last = ring + _arcs[corner].size() - 1;
            for (std::uint32_t vertex = ring + 2; vertex <= last; ++vertex) {
                _list.AddTriangle(ring, vertex - 1, vertex);
            }
            octagon[corner * 2] = ring;
            octagon[corner * 2 + 1] = last;
            ring = last + 1;
        }
        for (std::size_t i = 2; i < octagon.size(); ++i) {
            _list.AddTriangle(octagon[0], octagon[i - 1], octagon[i]);
        }
    }

    void FillSmoothly(float offset, const Paint& paint) {
        const std::uint32_t inner = Ring(offset - _list._pixel / 2, paint);
        FillRing(inner);
        BandTo(inner, offset + _list._pixel / 2, paint.Invisible());
    }

private:
    float HalfSide() const { return std::min(_rect.Width, _rect.Height) / 2; }

    Color32 GradientAt(Vector2 point, const Paint& paint) const {
        const float depth = std::clamp((_rect.YMax() - point.y) / _rect.Height, 0.f, 1.f);
        return _list.Faded(Lerp(paint.Top, paint.Bottom, depth).ToBytes());
    }

    Vector2 UVAt(Vector2 point, const Rect& region) const {
        return region.Min() + (point - _rect.Min()) / _rect.Size() * region.Size();
    }

    DrawList& _list;
    Rect _rect;
    std::array<float, 4> _radii;
    std::array<std::span<const Vector2>, 4> _arcs;
    std::uint32_t _ringSize = 0;
};

void DrawList::DrawRect(const Rect& rect, const Color& color) {
    DrawImage(rect, {}, color);
}

void DrawList::DrawImage(const Rect& rect, const Sprite& sprite, const Color& tint, const Corners& radius) {
    if (rect.IsEmpty() || tint.A <= 0) {
        return;
    }
    const Rect snapped = SnappedToPixels(rect);
    if (radius == Corners() && _transform.IsUpright()) {
        DrawQuad(snapped, sprite.Source, sprite.Region, tint.ToBytes());
    } else if (Begin(snapped, sprite.Source)) {
        Shape(*this, snapped, radius).FillSmoothly(0, {.Top = tint, .Picture = sprite ? &sprite : nullptr});
    }
}

void DrawList::DrawPanel(const Rect& rect, const PanelStyle& style) {
    if (rect.IsEmpty()) {
        return;
    }
    const Rect snapped = SnappedToPixels(rect);
    if (style.ShadowBlur > 0 && style.ShadowColor.A > 0) {
        DrawShadow(snapped, style);
    }
    DrawFill(snapped, style);
    if (style.BorderWidth > 0 && style.BorderColor.A > 0) {
        DrawBorder(snapped, style);
    }
}

void DrawList::DrawFill(const Rect& rect, const PanelStyle& style) {
    if (!style.FillBottom) {
        DrawImage(rect, {}, style.Fill, style.Radius);
    } else if (Begin(rect, nullptr)) {
        Shape(*this, rect, style.Radius).FillSmoothly(0, {style.Fill, *style.FillBottom});
    }
}

void DrawList::DrawBorder(const Rect& rect, const PanelStyle& style) {
    if (!Begin(rect, nullptr)) {
        return;
    }
    const float width = std::max(1.f, std::round(style.BorderWidth / _pixel)) * _pixel;
    const float fringe = _pixel / 2;
    const Shape::Paint paint{style.BorderColor};

    Shape shape(*this, rect, style.Radius);
    std::uint32_t ring = shape.BandTo(shape.Ring(fringe, paint.Invisible()), -fringe, paint);
    if (width > _pixel) {
        ring = shape.BandTo(ring, fringe - width, paint);
    }
    shape.BandTo(ring, -fringe - width, paint.Invisible());
}

void DrawList::DrawShadow(const Rect& rect, const PanelStyle& style) {
    const float blur = style.ShadowBlur;
    const Rect cast = rect.Moved(style.ShadowOffset);
    if (!Begin(cast.Expanded(blur), nullptr)) {
        return;
    }
    // The shadow fades across the edge, from as far inside as it reaches outside.
    const float inset = std::min({blur, cast.Width / 2, cast.Height / 2});
    const Corners& corners = style.Radius;
    Shape shape(*this, cast,
                {std::max(corners.TopLeft, inset), std::max(corners.TopRight, inset),
                 std::max(corners.BottomRight, inset), std::max(corners.BottomLeft, inset)});

    std::uint32_t ring = shape.Ring(-inset, {style.ShadowColor});
    const bool coreIsCovered = style.Fill.A * _opacity >= 1 && glm::length(style.ShadowOffset) <= inset;
    if (!coreIsCovered) {
        shape.FillRing(ring);
    }
    for (int step = 1; step <= kShadowSteps; ++step) {
        const float progress = 1.f * step / kShadowSteps;
        const float alpha = style.ShadowColor.A * (1 - glm::smoothstep(0.f, 1.f, progress));
        ring = shape.BandTo(ring, std::lerp(-inset, blur, progress), {style.ShadowColor.WithAlpha(alpha)});
    }
}

}  // namespace quorvel::engine
