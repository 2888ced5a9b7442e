#pragma once

#include <memory>

#include "engine/graphics/texture.hpp"
#include "engine/text/shaper.hpp"

namespace quorvel::engine {

class DrawList;

/// A glyph's picture on a page of the atlas.
struct AtlasGlyph {
    /// Null for a glyph that draws nothing.
    std::shared_ptr<const Texture> Page;
    Rect Region;
    /// In pixels from the glyph's origin.
    Rect Bounds;
    bool HasColors = false;
};

/// Rasterises the glyph on first use. The reference is good until the next call.
const AtlasGlyph& FindGlyph(GlyphID glyph, float pixelsPerEm, int quarterPixelShift = 0);

/// Draws a glyph from a picture made for the size it has on the screen, so that it is crisp at any scale.
void DrawGlyph(DrawList& list, GlyphID glyph, Vector2 origin, float size, Color32 tint);

}  // namespace quorvel::engine
