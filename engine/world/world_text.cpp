#include "engine/world/world_text.hpp"

#include <algorithm>
#include <cmath>

#include "engine/graphics/texture.hpp"
#include "engine/text/shaped_text.hpp"

namespace quorvel::engine {
namespace {

constexpr float kWorldUnitsPerTextUnit = 0.1f;
constexpr float kPixelsPerEm = 64;
constexpr float kLongestSide = 2048;

void Stamp(Bitmap& picture, const GlyphPicture& glyph, Vector2Int origin, const Color& tint) {
    const Vector2Int corner = origin + glyph.Offset;
    const Vector2Int first = glm::max(corner, 0);
    const Vector2Int end = glm::min(corner + glyph.Pixels.Size(), picture.Size());
    for (int y = first.y; y < end.y; ++y) {
        for (int x = first.x; x < end.x; ++x) {
            const Color source = Color::FromBytes(glyph.Pixels.At(x - corner.x, y - corner.y));
            const Color32 pixel = (source * (glyph.HasColors ? kWhite : tint)).ToBytes();
            // Glyphs barely overlap, so the stronger pixel will do in place of blending.
            if (pixel.A > picture.At(x, y).A) {
                picture.At(x, y) = pixel;
            }
        }
    }
}

/// The text gets a picture of its own because that can have mipmaps, which keep it smooth at any distance.
Bitmap Rasterize(const ShapedText& text, const Rect& area, const Color& color) {
    const float scale = std::min(kPixelsPerEm / text.FontSize, kLongestSide / std::max(area.Width, area.Height));
    Bitmap picture(glm::ceil(area.Size() * scale));
    for (std::size_t i = 0; i < text.Lines.size(); ++i) {
        const Vector2 lineOrigin = Vector2(text.Boxes[i].Left, text.Boxes[i].Baseline) - area.Min();
        for (const GlyphRun& run : text.Lines[i].Runs) {
            const SpanStyle& style = text.Content.Spans[run.Span].Style;
            for (const PlacedGlyph& glyph : run.Glyphs) {
                Stamp(picture, RasterizeGlyph(glyph.ID, style.Size * scale, 0),
                      glm::round((lineOrigin + glyph.Position) * scale), style.Tint.value_or(color));
            }
        }
    }
    return picture;
}

}  // namespace

WorldText::WorldText(const TextStyle& style, const engine::Color& color, Vector2 anchor, MaterialOptions options)
    : MeshRenderer(nullptr, std::make_shared<Material>(kTextureShader, options)),
      _style(style),
      _color(color),
      _anchor(anchor) {}

void WorldText::SetText(std::string text) {
    if (std::exchange(_text, text) != text) {
        Rebuild();
    }
}

void WorldText::SetColor(const engine::Color& color) {
    if (std::exchange(_color, color) != color) {
        Rebuild();
    }
}

void WorldText::Rebuild() {
    const TextLayout layout(_text, _style);
    const Rect box{0, -layout.Size().y, layout.Size().x, layout.Size().y};
    // Italics and accents reach beyond the box.
    const Rect area = box.Expanded(layout.FontSize() / 4);
    OwnMaterial().SetTexture("_MainTex", std::make_shared<Texture>(Rasterize(layout.Shaped(), area, _color)));

    const Vector2 center = (Vector2(0.5f) - _anchor) * box.Size() * kWorldUnitsPerTextUnit;
    const Vector2 half = area.Size() / 2.f * kWorldUnitsPerTextUnit;
    QuadBuilder quad;
    quad.Add({center, 0}, {half.x, 0, 0}, {0, half.y, 0});
    auto mesh = std::make_shared<engine::Mesh>("Text");
    quad.MoveInto(*mesh);
    SetMesh(std::move(mesh));
}

}  // namespace quorvel::engine
