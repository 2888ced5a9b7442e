/*
 * Checks measuring, wrapping, shortening, hit testing and caret movement of laid-out text. Most
 * expectations are relations between measured widths rather than fixed numbers, so they depend
 * little on the fonts. Positions have y pointing up from the top edge, so lines lie at negative y,
 * and text offsets count UTF-8 bytes.
 */
#include "engine/text/text_layout.hpp"

#include <gtest/gtest.h>

#include "engine/graphics/draw_list.hpp"
#include "engine/text/boundaries.hpp"
#include "engine/text/icons.hpp"
#include "engine/text/shaped_text.hpp"
#include "shared/foundation/core/random.hpp"

namespace quorvel::engine {
namespace {

constexpr std::string_view kSentence = "The quick brown fox jumps over the lazy dog";
// Height of one line in the default style; the vertical expectations are multiples of it.
constexpr float kLine = 20;

float WidthOf(std::string_view text, const TextStyle& style = {}) {
    return TextLayout(text, style).Size().x;
}

TEST(TextLayout, MeasuresLinesAndScalesWithItsSize) {
    // Even an empty layout is one line high, so a caret has somewhere to stand.
    EXPECT_EQ(TextLayout().Size(), Vector2(0, kLine));
    // The final line break opens a fourth line, although nothing follows it.
    EXPECT_EQ(TextLayout("a\n\nb\n", {}).Size().y, 4 * kLine);
    // The larger text raises its own line to 41, while the icon leaves the second at the normal
    // 20.
    EXPECT_EQ(TextLayout("a<size=30>b</size>\n<icon=star>", {}).Size().y, 41 + kLine);
    EXPECT_NEAR(WidthOf(kSentence, {.Size = 30}), 2 * WidthOf(kSentence), 2);
    EXPECT_GT(WidthOf("<b>wide</b>"), WidthOf("wide"));
    EXPECT_EQ(WidthOf("<mspace>iiii"), WidthOf("<mspace>WWWW"));
    EXPECT_EQ(WidthOf("<indent=20>a"), WidthOf("a") + 20);
}

TEST(TextLayout, WrapsOnlyBelowItsMeasuredWidth) {
    const float width = WidthOf(kSentence);
    // A hair under the measured width still fits; otherwise rounding could wrap a text placed in a
    // box of its own size.
    EXPECT_EQ(TextLayout(kSentence, {}, {width - 0.001f, kUnbounded}).LineCount(), 1);
    EXPECT_EQ(TextLayout(kSentence, {.Wrap = false}, {50, kUnbounded}).LineCount(), 1);

    const TextLayout wrapped(kSentence, {}, {width - 2, kUnbounded});
    EXPECT_EQ(wrapped.LineCount(), 2);
    // The space at the break does not count towards the width of the line.
    EXPECT_EQ(wrapped.Size().x, WidthOf("The quick brown fox jumps over the lazy"));
    // A word wider than the box is broken inside.
    EXPECT_LE(TextLayout("Unbreakablenamewithoutspaces", {}, {60, kUnbounded}).Size().x, 61);
}

TEST(TextLayout, EllipsisKeepsTheTextInsideItsBox) {
    for (float width = 30; width < 280; width += 7) {
        // The box is lower than a single line, yet one line is always kept.
        const TextLayout line("The <b>quick brown</b> fox jumps over the lazy dog", {.Wrap = false, .Ellipsis = true},
                              {width, 5});
        EXPECT_TRUE(line.IsTruncated());
        // Spaces before the cut are removed, so the ellipsis follows a letter.
        EXPECT_TRUE(line.PlainText().ends_with("…") && !line.PlainText().ends_with(" …")) << line.PlainText();
        EXPECT_LE(line.Size().x, width + 1);
        // Guards against cutting too much: the result stays within 22 units of the box.
        EXPECT_GT(line.Size().x, width - 22);
    }
    EXPECT_EQ(TextLayout(kSentence, {.Ellipsis = true}, {100, 2.5f * kLine}).LineCount(), 2);
    // The last visible line fits by itself but gets an ellipsis because another line was dropped
    // after it.
    EXPECT_EQ(TextLayout("a\nb\nc", {.Ellipsis = true, .MaxLines = 2}).PlainText(), "a\nb…");
    EXPECT_EQ(TextLayout("a\nb\nc", {.MaxLines = 2}).PlainText(), "a\nb");
    EXPECT_FALSE(TextLayout(kSentence, {.Ellipsis = true}, {WidthOf(kSentence), kLine}).IsTruncated());
}

TEST(TextLayout, AutoSizeShrinksNoFurtherThanItMust) {
    const TextStyle style{.Size = 20, .Wrap = false, .MinAutoSize = 8};
    const float width = WidthOf(kSentence, style);
    EXPECT_EQ(TextLayout(kSentence, style, {width, 100}).FontSize(), 20);
    // 60% of the width calls for about 0.6 * 20 = 12, and the size found may lie slightly below
    // that.
    EXPECT_NEAR(TextLayout(kSentence, style, {width * 0.6f, 100}).FontSize(), 11.75f, 0.3f);
    // Nothing would fit a width of 10, so the size stops at its minimum and the text overflows.
    EXPECT_EQ(TextLayout(kSentence, style, {10, 100}).FontSize(), 8);
}

TEST(TextLayout, LinksAreHitOnEveryLineTheyCover) {
    const TextLayout text("See <link=one>the first\nlink</link> or <link>this</link>.",
                          {.Alignment = HorizontalAlignment::Right}, {300, kUnbounded});
    const auto linkAt = [&](float fromRight, int line) {
        const TextLink* link = text.LinkAt({300 - fromRight, -(line + 0.5f) * kLine});
        return link ? link->ID + "/" + link->Text : "none";
    };
    // A link that runs over a line break reports its whole text from either line.
    EXPECT_EQ(linkAt(5, 0), "one/the first\nlink");
    EXPECT_EQ(linkAt(WidthOf("See the first") - 5, 0), "none");
    EXPECT_EQ(linkAt(WidthOf("link or this.") - 5, 1), "one/the first\nlink");
    EXPECT_EQ(linkAt(WidthOf("or this.") - 5, 1), "none");
    // This link has no ID, so nothing stands before the slash.
    EXPECT_EQ(linkAt(15, 1), "/this");
    EXPECT_EQ(linkAt(15, 2), "none");
}

TEST(TextLayout, EveryCaretStopIsFoundAgainAtItsOwnPosition) {
    for (const std::string_view text : {"office hours, wrapped over lines\n\nend ", "e\u0301 😀 日本語", "שלום עולם"}) {
        const TextLayout layout(text, {.Rich = false}, {110, kUnbounded});
        // Steps by whole characters, since an offset inside one is no caret stop. The end of the
        // text is not visited.
        for (std::size_t offset = 0; offset < text.size(); offset = NextCharacter(text, offset)) {
            EXPECT_EQ(layout.OffsetAt(layout.CaretRect(offset).Center()), offset) << text;
        }
    }
}

TEST(TextLayout, CaretsFollowLinesAndDirection) {
    const TextLayout lines("one two\nthree  ", {}, {40, kUnbounded});
    // Wrapping puts "two" on the second line, so offset 4 is at its left edge; the rectangle's y
    // is the line's lower edge.
    EXPECT_EQ(lines.CaretRect(4), (Rect{0, -2 * kLine, 0, kLine}));
    // Offset 4 would already belong to the next line, so the far right of the first stops before
    // the space.
    EXPECT_EQ(lines.OffsetAt({1e9f, -5}), 3u) << "End stays on a wrapped line";
    EXPECT_EQ(lines.OffsetAt({1e9f, -25}), 7u);
    EXPECT_EQ(lines.OffsetAt({-1e9f, 1e9f}), 0u);
    // The ends may come in either order, and each of the three lines touched gets a rectangle.
    EXPECT_EQ(lines.SelectionRects(10, 1).size(), 3u);
    EXPECT_TRUE(lines.SelectionRects(2, 2).empty());

    const TextLayout spaces("a  ", {});
    EXPECT_GT(spaces.CaretRect(3).X, spaces.CaretRect(2).X);

    const TextLayout hebrew("שלום", {});
    // Hebrew runs from right to left, and each letter takes two bytes, so offset 2 lies left of
    // offset 0.
    EXPECT_GT(hebrew.CaretRect(0).X, hebrew.CaretRect(2).X);
}

TEST(TextLayout, FallbackFontsCoverOtherScripts) {
    const TextLayout text("é Ж 日本語 한국어 مرحبا שלום ไทย हिन्दी 🎉", {});
    for (const GlyphRun& run : text.Shaped().Lines.at(0).Runs) {
        for (const PlacedGlyph& glyph : run.Glyphs) {
            // Glyph 0 is the box a font draws for a character it lacks.
            EXPECT_NE(glyph.ID.Index, 0u) << "a missing-glyph box at " << glyph.Position.x;
        }
    }
}

TEST(TextLayout, TheIdleCurrencySignsHaveGlyphs) {
    for (const char* text : {"₳ 1,250", "<b>₳ 1,250</b>", "￦ 40", "<b>￦ 40</b>"}) {
        const TextLayout layout(text, {});
        for (const GlyphRun& run : layout.Shaped().Lines.at(0).Runs) {
            for (const PlacedGlyph& glyph : run.Glyphs) {
                EXPECT_NE(glyph.ID.Index, 0u) << text;
            }
        }
    }
}

TEST(TextLayout, HostileMarkupLaysOutAndDraws) {
    constexpr std::string_view kPieces[] = {
        "<",       ">",           "</b>",          "<b>",         "<i>",          "<link>",
        "</link>", "<noparse>",   "</noparse>",    "<size=1e30>", "<size=-1e30>", "\n",
        " ",       "\t",          "\xf0",          "😀",           "\u202e",       "ש",
        "\u0301",  "<icon=star>", "<indent=9999>", "word",        "<u>"};
    // A fixed seed makes the same texts come up in each run, and the trace below prints the one
    // that failed.
    Rng random(1);
    DrawList list;
    for (int round = 0; round < 300; ++round) {
        std::string markup;
        for (int count = random.Next(25); count > 0; --count) {
            markup += RandomUtility::Random(kPieces, random);
        }
        SCOPED_TRACE(markup);
        // The divisors 3 and 2 combine wrapping and ellipsis in all four ways, and the box can
        // come out negative.
        const TextLayout text(markup, {.Wrap = round % 3 > 0, .Ellipsis = round % 2 > 0},
                              Vector2(random.Next(200) - 10));
        list.Reset({500, 500});
        text.Draw(list, {0, 500}, kWhite);
        // The caret offset is drawn without regard to the text's length, so offsets past the end
        // have to be accepted too.
        EXPECT_LE(text.OffsetAt(text.CaretRect(random.Next(50)).Center()), text.PlainText().size());
        EXPECT_GE(text.LineCount(), 1);
    }
}

TEST(Icons, AreKnownByTheirWholeName) {
    EXPECT_TRUE(IsIconName("arrow_back"));
    // Prefixes, longer names and a different case are all turned down.
    for (const std::string_view name : {"", "a", "arrow_back_please", "Close"}) {
        EXPECT_FALSE(IsIconName(name)) << name;
    }
    DrawList list;
    EXPECT_ANY_THROW(DrawIcon(list, "no_such_icon", {0, 0, 24, 24}, kWhite));
}

TEST(Boundaries, StepOverWholeCharactersAndWords) {
    const std::string family = "👨‍👩‍👧";
    // The accent belongs to the e, 1 + 2 = 3 bytes, and the three joined emoji count as one
    // character.
    const std::string text = "e\u0301" + family;
    EXPECT_EQ(NextCharacter(text, 0), 3u);
    EXPECT_EQ(NextCharacter(text, 3), text.size());
    EXPECT_EQ(PreviousCharacter(text, text.size()), 3u);
    EXPECT_EQ(PreviousCharacter(text, 0), 0u);
    // An offset past the end is brought back to the end, here 0.
    EXPECT_EQ(NextCharacter("", 5), 0u);

    constexpr std::string_view kWords = "don't,  stop";
    // Moving forward stops at the end of a word: the apostrophe is part of "don't", which ends at
    // 5, and from there the comma and spaces are skipped along with "stop".
    EXPECT_EQ(NextWord(kWords, 1), 5u);
    EXPECT_EQ(NextWord(kWords, 5), 12u);
    EXPECT_EQ(PreviousWord(kWords, 8), 0u);
    EXPECT_EQ(WordAt(kWords, 9), (TextRange{8, 12}));
    // The offset just behind a word still selects that word.
    EXPECT_EQ(WordAt(kWords, 12), (TextRange{8, 12}));
}

}  // namespace
}  // namespace quorvel::engine
