#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/graphics/texture.hpp"
#include "engine/math/affine.hpp"
#include "engine/math/color.hpp"

namespace quorvel::engine {

/// Corner radii. Each is cut down to half the shorter side, so a huge radius makes a pill or a circle.
struct Corners {
    float TopLeft = 0;
    float TopRight = 0;
    float BottomRight = 0;
    float BottomLeft = 0;

    constexpr Corners(float all = 0) : Corners(all, all, all, all) {}
    constexpr Corners(float topLeft, float topRight, float bottomRight, float bottomLeft)
        : TopLeft(topLeft), TopRight(topRight), BottomRight(bottomRight), BottomLeft(bottomLeft) {}
    bool operator==(const Corners&) const = default;
};

struct PanelStyle {
    Color Fill = kClear;
    /// Makes the fill a gradient from `Fill` at the top to this at the bottom.
    std::optional<Color> FillBottom;
    Corners Radius;
    /// The border lies inside the rectangle, over the fill.
    float BorderWidth = 0;
    Color BorderColor = kClear;
    /// How far the shadow reaches beyond the rectangle.
    float ShadowBlur = 0;
    Vector2 ShadowOffset{0, 0};
    Color ShadowColor = kClear;

    bool operator==(const PanelStyle&) const = default;
};

struct UIVertex {
    Vector2 Position{0, 0};
    Vector2 UV{0, 0};
    Color32 Tint{255, 255, 255, 255};
};

/// A picture of the interface, recorded back to front as batches of triangles. Shapes are given in local units, which
/// the transform maps to the window's pixels (y up). Whatever lies outside the clip costs almost nothing.
class DrawList {
public:
    /// The texture coordinates of plain colour, which lets small shapes share a batch with the text around them.
    static constexpr Vector2 kNoTexture{-1e6f, 0};

    /// A run of indices that is drawn with one call.
    struct Batch {
        /// Null when all of it is plain colour.
        std::shared_ptr<const Texture> Source;
        Rect Clip;
        std::uint32_t FirstIndex = 0;
        std::uint32_t IndexCount = 0;
    };

    /// Empties the list, keeping its memory, and resets the transform, opacity and clip for a window of this size.
    void Reset(Vector2Int pixelSize);
    /// Keeps what was recorded in a block of its own size, when a much larger recording left room worth giving back,
    /// such as a level's once the menu is back and the window rests. True when memory was given back.
    bool GiveBackSpareRoom();

    void SetTransform(const Affine2& localToPixels);
    const Affine2& Transform() const { return _transform; }
    /// Multiplies the alpha of all that is drawn from now on.
    void SetOpacity(float opacity) { _opacity = opacity; }
    float Opacity() const { return _opacity; }
    /// Narrows the clip to a local rectangle (to the upright box around it, when rotated).
    void PushClip(const Rect& rect);
    void PopClip();
    /// Whether any of a local rectangle would show.
    bool IsVisible(const Rect& rect) const;
    /// In pixels.
    const Rect& Clip() const { return _clips.back(); }

    void DrawRect(const Rect& rect, const Color& color);
    void DrawPanel(const Rect& rect, const PanelStyle& style);
    /// Stretches the sprite over the rectangle. An empty sprite is plain colour.
    void DrawImage(const Rect& rect, const Sprite& sprite, const Color& tint = kWhite, const Corners& radius = {});
    /// Stretches only the middle of the sprite; its `Border` keeps its size.
    void DrawSliced(const Rect& rect, const Sprite& sprite, const Color& tint = kWhite);
    /// A smooth line through the points.
    void DrawPolyline(std::span<const Vector2> points, float width, const Color& color, bool closed = false);
    /// A smooth filled convex polygon, in either winding.
    void DrawConvex(std::span<const Vector2> points, const Color& color);
    /// Triangles as they are, with hard edges. Throws on an index out of range.
    void DrawMesh(std::span<const UIVertex> vertices, std::span<const std::uint32_t> indices,
                  const std::shared_ptr<const Texture>& texture = nullptr, const Color& tint = kWhite);
    /// One textured rectangle, not snapped to pixels: what text is made of.
    void DrawQuad(const Rect& rect, const std::shared_ptr<const Texture>& texture, const Rect& region, Color32 tint);

    /// Appends what another list recorded in a run of its vertices and of its indices, which use only those vertices,
    /// each triangle with its texture and clip, as if it had been drawn again here. Throws on a run out of range.
    void CopyFrom(const DrawList& other, std::uint32_t firstVertex, std::uint32_t vertexCount, std::uint32_t firstIndex,
                  std::uint32_t indexCount);

    /// In pixels.
    std::span<const UIVertex> Vertices() const { return _vertices; }
    std::span<const std::uint32_t> Indices() const { return _indices; }
    std::span<const Batch> Batches() const { return _batches; }

private:
    class Shape;

    /// Opens the batch for a shape within the local bounds. False when the shape would not show.
    bool Begin(const Rect& bounds, const std::shared_ptr<const Texture>& texture);
    std::uint32_t AddVertex(Vector2 local, Color32 tint, Vector2 uv = kNoTexture);
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    /// Joins two runs of `count` vertices with a band of triangles.
    void AddBand(std::uint32_t first, std::uint32_t second, std::uint32_t count, bool closed);
    /// Adds a run of vertices beside a path, `distance` along its mitres.
    std::uint32_t AddOffsetPath(std::span<const Vector2> points, std::span<const Vector2> mitres, float distance,
                                Color32 tint);
    Color32 Faded(Color32 color) const;
    Rect SnappedToPixels(const Rect& rect) const;
    void DrawShadow(const Rect& rect, const PanelStyle& style);
    void DrawFill(const Rect& rect, const PanelStyle& style);
    void DrawBorder(const Rect& rect, const PanelStyle& style);

    std::vector<UIVertex> _vertices;
    std::vector<std::uint32_t> _indices;
    std::vector<Batch> _batches;
    std::vector<Rect> _clips{Rect{}};
    Affine2 _transform;
    /// The size of one pixel in local units.
    float _pixel = 1;
    float _opacity = 1;
};

}  // namespace quorvel::engine
