/*
 * Checks that an atlas page whose pixels were released can be rebuilt exactly, even after another
 * glyph was added in between. The expected page is the copy taken earlier with the one newly sent
 * piece pasted in.
 */
#include "engine/text/glyph_atlas.hpp"

#include <gtest/gtest.h>

#include "engine/text/rich_text.hpp"

namespace quorvel::engine {
namespace {

std::vector<GlyphID> GlyphsOf(const std::string& text) {
    std::vector<GlyphID> glyphs;
    // The width is so large that nothing wraps, so the first line holds the whole text.
    const std::vector<ShapedLine> lines = ShapeLines(ParseRichText(text, TextStyle{.Size = 20}), 1e6f, false);
    for (const GlyphRun& run : lines.at(0).Runs) {
        for (const PlacedGlyph& glyph : run.Glyphs) {
            glyphs.push_back(glyph.ID);
        }
    }
    return glyphs;
}

TEST(GlyphAtlas, APageHeldOnlyByTheDeviceIsDrawnAgainAsItWasWritten) {
    const std::vector<GlyphID> glyphs = GlyphsOf("Ag\xe2\x82\xb3");
    ASSERT_EQ(glyphs.size(), 3u);
    const AtlasGlyph& first = FindGlyph(glyphs[0], 20);
    const std::shared_ptr<const Texture> page = first.Page;
    ASSERT_TRUE(page);
    FindGlyph(glyphs[1], 20, 2);
    const Bitmap before = page->Pixels();

    // As the renderer does once the page is on the device; the next glyph is sent as it stands.
    page->ReleasePixels();
    const AtlasGlyph& third = FindGlyph(glyphs[2], 33.5f);
    ASSERT_EQ(third.Page, page);
    const std::vector<Texture::Piece> pieces = page->TakePieces();
    // Just the new glyph is pending; the earlier ones must not be sent again after the release.
    ASSERT_EQ(pieces.size(), 1u);

    Bitmap expected = before;
    expected.Paste(pieces[0].Pixels, pieces[0].Position);
    EXPECT_TRUE(page->Pixels() == expected) << "every glyph is where it was written, and nothing else";
    // Rules out that two blank pages compare equal.
    EXPECT_GT(std::ranges::count_if(page->Pixels().Pixels(), [](Color32 pixel) { return pixel.A > 0; }), 100);
}

}  // namespace
}  // namespace quorvel::engine
