/*
 * Checks the markup parser by turning its spans back into a compact notation that can be compared
 * as text. Describe marks just what differs from the base style, so text without effective tags
 * comes back unchanged.
 */
#include "engine/text/rich_text.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace quorvel::engine {
namespace {

/// Each span as "[its text|how it differs from plain]".
std::string Describe(std::string_view markup, TextStyle base = {.Size = 10}) {
    const RichText text = ParseRichText(markup, base);
    std::string result;
    // The offsets index the text with its tags removed, not the markup.
    for (const auto& [start, end, style] : text.Spans) {
        std::string marks;
        marks += style.Weight == FontWeight::Bold ? "b" : "";
        marks += style.Italic ? "i" : "";
        marks += style.Underline ? "u" : "";
        marks += style.Strikethrough ? "s" : "";
        marks += style.Family == FontFamily::Monospace ? "m" : style.Family == FontFamily::Icons ? "icon" : "";
        marks += style.Size != base.Size ? fmt::format("{:.0f}", style.Size) : "";
        marks += style.Indent > 0 ? fmt::format(">{}", style.Indent) : "";
        // A link is an index into the list of IDs, so a link with an empty ID still shows its
        // number.
        marks += style.Link != kNoLink ? fmt::format("@{}:{}", style.Link, text.LinkIDs[style.Link]) : "";
        if (style.Tint) {
            const Color32 tint = style.Tint->ToBytes();
            marks += fmt::format("#{:02x}{:02x}{:02x}{:02x}", tint.R, tint.G, tint.B, tint.A);
        }
        const std::string piece = text.Text.substr(start, end - start);
        result += marks.empty() ? piece : fmt::format("[{}|{}]", piece, marks);
    }
    return result;
}

TEST(RichText, AppliesTags) {
    // Closing a tag ends that tag alone, even when another was opened inside it, and surplus
    // closing tags are ignored. Relative sizes start from the base of 10 and not from the
    // enclosing size: +2 gives 12, 50% gives 5, 3em gives 30. Sizes are held between 4 and 200,
    // and a short colour doubles each digit, so #0f08 becomes 00ff0088.
    constexpr std::pair<std::string_view, std::string_view> kCases[] = {
        {"a<b>b<I>c</b>d</i>e", "a[b|b][c|bi][d|i]e"},
        {"<u>a<s>b", "[a|u][b|us]"},
        {"<b><b>a</b>b</b></b>c<b>d", "[ab|b]c[d|b]"},
        {"<color=Red>a<#0f08>b</color>c</color>d", "[a|#ff0000ff][b|#00ff0088][c|#ff0000ff]d"},
        {"<color=\"#102030\">a", "[a|#102030ff]"},
        {"<size=20>a<size=+2>b<size=50%>c<size=3em>d<size=-3>e", "[a|20][b|12][c|5][d|30][e|7]"},
        {"<size=99999>a<size=0>b", "[a|200][b|4]"},
        {"<size=4><size=5><size=6><size=7><size=8><size=9><size=20><size=30>a<size=22>b", "[a|30][b|20]"},
        {"<link>a</link><link=x>b</link><link name=\"t_4\">c</link>d", "[a|@0:][b|@1:x][c|@2:t_4]d"},
        {"<mspace=0.8em>a</mspace><indent=20>b</indent>", "[a|m][b|>20]"},
        {"<b><noparse></b><i></noparse>a", "[</b><i>a|b]"},
        {"a<br>b<br/>c<br />", "a\nb\nc\n"},
        {"<icon=star><icon=star>", "[star|icon12][star|icon12]"},
    };
    for (const auto& [markup, expected] : kCases) {
        EXPECT_EQ(Describe(markup), expected) << markup;
    }
}

TEST(RichText, ShowsWhatOnlyLooksLikeATag) {
    // An unknown name, a missing or malformed value or an unclosed bracket leaves the whole tag
    // visible.
    for (const std::string_view text :
         {"", "<", "<>", "</>", "a < b > c", "<b", "1 <b and c> 2", "<nothing>", "<color>", "<color=#12345>",
          "<size=nan>", "<size=2x>", "<icon=no_such_icon>"}) {
        EXPECT_EQ(Describe(text), text);
    }
    // The first bracket is plain text and must not swallow the tag that follows it.
    EXPECT_EQ(Describe("<<b>a"), "<[a|b]");
    EXPECT_EQ(Describe("<b>a", {.Rich = false}), "<b>a");
    // A byte that is not valid UTF-8 becomes the replacement character.
    EXPECT_EQ(Describe("a\xff"), "a\uFFFD");
}

}  // namespace
}  // namespace quorvel::engine
