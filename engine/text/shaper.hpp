#pragma once

#include <cstdint>
#include <vector>

#include "engine/graphics/bitmap.hpp"
#include "engine/text/rich_text.hpp"

// What text needs of the font system; engine/qt supplies it. All distances are in the units of the spans' sizes.

namespace quorvel::engine {

/// One glyph of one of the font files in use.
struct GlyphID {
    std::uint32_t Face = 0;
    std::uint32_t Index = 0;

    bool operator==(const GlyphID&) const = default;
};

struct PlacedGlyph {
    GlyphID ID;
    /// From the line's left edge on its baseline.
    Vector2 Position{0, 0};
};

/// Neighbouring glyphs of one span on one line.
struct GlyphRun {
    std::size_t Span = 0;
    float Left = 0;
    float Right = 0;
    std::vector<PlacedGlyph> Glyphs;
};

/// One character as a caret sees it. In right-to-left text the leading edge is the right one.
struct CharacterCell {
    std::size_t Start = 0;
    std::size_t End = 0;
    float Leading = 0;
    float Trailing = 0;
};

struct ShapedLine {
    /// Byte offsets; a line feed belongs to neither of its lines.
    std::size_t Start = 0;
    std::size_t End = 0;
    /// With the indent, without the spaces at which it wraps.
    float Width = 0;
    std::vector<GlyphRun> Runs;
    /// In the order of the text. Only filled on request.
    std::vector<CharacterCell> Cells;
};

/// Shapes the text with fallback fonts and breaks it into at least one line, between words where it can.
std::vector<ShapedLine> ShapeLines(const RichText& text, float maxWidth, bool withCells);

struct GlyphPicture {
    /// White with the glyph as its alpha, unless it has colours of its own. Empty for a space.
    Bitmap Pixels;
    /// Of the bottom left corner, from the glyph's origin.
    Vector2Int Offset{0, 0};
    bool HasColors = false;
};

/// `shift` moves the glyph to the right by a fraction of a pixel.
GlyphPicture RasterizeGlyph(GlyphID glyph, float pixelsPerEm, float shift);

}  // namespace quorvel::engine
