/*
 * Checks how typed text becomes rich text: chat lines, where intact link chips survive and other
 * tags are disarmed, and BBCode posts, which turn into chunks of text and images. Text that must
 * show as written goes into literal spans. MarkSpans makes their borders visible, so the expected
 * strings prove that no typed text slips out of them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/foundation/markup/bbcode.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/text/regex.hpp"

namespace quorvel {
namespace {

using BBCode::Chunk;
using namespace RichTextUtility;
using testing::ElementsAre;
using Cases = std::initializer_list<std::pair<std::string, std::string>>;

/// The markup with each literal span written «so», as the most lenient reader would find its end.
std::string MarkSpans(std::string_view markup) {
    // The last bracket of the closing tag is optional, letter case is ignored and the shortest
    // match wins, so a span ends at the earliest point where any reader might end it.
    return Regex("<noparse>(.*?)</noparse>?", {.IgnoreCase = true, .DotMatchesNewline = true}).Replace(markup, "«$1»");
}

// Renders a post with red as the link color and marks the spans in each chunk.
std::vector<Chunk> Render(std::string_view post, bool canUseImages = true) {
    std::vector<Chunk> chunks = BBCode::TransformToRichText(post, canUseImages, "red");
    for (Chunk& chunk : chunks) {
        chunk.Content = MarkSpans(chunk.Content);
    }
    return chunks;
}

Chunk Text(std::string content, std::vector<std::string> links = {}) {
    return {false, std::move(content), std::move(links)};
}

Chunk Image(std::string address) {
    return {true, std::move(address)};
}

TEST(RichText, NothingEndsALiteralSpanAndNothingIsLost) {
    // Literal closes the span between a "<" and a "/" and opens a new one, so no closing tag can
    // form within the text. A "<" at the very end needs no cut.
    for (const auto& [text, spans] : Cases{{"", ""},
                                           {"<color=red>a<", "«<color=red>a<»"},
                                           {"</noparse><b>", "«<»«/noparse><b>»"},
                                           {"</NoParse>", "«<»«/NoParse>»"},
                                           {"</nop</noparsearse>", "«<»«/nop<»«/noparsearse>»"}}) {
        EXPECT_EQ(MarkSpans(Literal(text)), spans);
    }
}

TEST(RichText, ChatKeepsIntactChipsAndDisarmsTheRest) {
    // The angle brackets are dropped from the shown name, so a name cannot bring in a tag.
    const std::string chip = ChatLinkChip("t_12", "<Peru>");
    ASSERT_EQ(chip, R"(<color=blue><u><link name="t_12">Peru</link></u></color>)");
    // A space after "<" disarms a tag, while "1<2" is left alone. A chip that lost its end or its
    // start sheds its tags but keeps its name; one with the id T_1 disappears, name included.
    for (const auto& [typed, cleaned] : Cases{
             {"go " + chip + chip + " now", "go " + chip + chip + " now"},
             {"<B>é</b> " + chip, "< B>é< /b> " + chip},
             {"<<i> < b> <#f00> 1<2", "<< i> < b> < #f00> 1<2"},
             {R"(é <color=blue><u><link name="t_1">Peru x)", "é Peru x"},
             {"Peru</link></u></color><b>", "Peru< b>"},
             {R"(go <color=blue><u><link name="T_1">Peru</link></u></color>)", "go "},
             {"a</link></u></coloré!", "a!"},
         }) {
        EXPECT_EQ(CleanChatRichText(typed), cleaned);
    }
}

TEST(RichText, ChipsAreSentAsTokens) {
    EXPECT_EQ(Convert("a " + ChatLinkChip("t_12", "Peru") + " b " + ChatLinkChip("b_5", "Asia")),
              "a <a t=12> b <a b=5>");
    // An id needs exactly one underscore to become a token; with none or two the chip vanishes and
    // only the text between remains.
    EXPECT_EQ(Convert(ChatLinkChip("abc", "x") + "-" + ChatLinkChip("a_b_c", "x")), "-");
}

TEST(BBCode, RendersKnownTagsAndShowsTheRestAsWritten) {
    // Tag names ignore case. A closing tag that does not match the innermost open one is shown as
    // written: in "[b][i]a[/b][/i]" the early "[/b]" becomes text, "[/i]" closes the italics, and
    // the bold is closed at the end. An address directly after a letter is not made a link.
    for (const auto& [post, markup] : Cases{
             {"", ""},
             {"a\t[B]b[/b] [i]c", "«a »<b>«b»</b>« »<i>«c»</i>"},
             {"[code]x[/code][quote]y[/quote]", "<mspace=0.8em>«x»</mspace>\n<indent=20><i>«y»</i></indent>\n"},
             {"[list][*]a[*]b[/list]c", "\n * «a»\n * «b»«c»"},
             {"[b][hr]a[/b]", "<b>\n\n" + std::string(30, '-') + "\n\n«a»</b>"},
             {"[url=x]y[/url][/b][[size]", "«[url=x]y[/url][/b][[size]»"},
             {"[b][i]a[/b][/i]", "<b><i>«a[/b]»</i></b>"},
             {"<color=red></noparse> xhttp://a.test", "«<color=red><»«/noparse> xhttp://a.test»"},
         }) {
        EXPECT_THAT(Render(post), ElementsAre(Text(markup))) << post;
    }
}

TEST(BBCode, ImagesSplitThePost) {
    // Text chunks surround each image even when they are empty, and an address that is not
    // accepted leaves an image with an empty one.
    EXPECT_THAT(Render("a[img]http://a.test/1.png[/img][IMG]file:///etc/passwd[/img]"),
                ElementsAre(Text("«a»"), Image("http://a.test/1.png"), Text(""), Image(""), Text("")));
    EXPECT_THAT(Render("[img][b][img]x[/img][/b]http://a.test[/img]"), ElementsAre(Text(""), Image(""), Text("")));
    // Without the right to images the tag is plain text, and the address in it does not become a
    // link.
    EXPECT_THAT(Render("[img]http://a.test[/img]", false), ElementsAre(Text("«[img]http://a.test[/img]»")));
}

TEST(BBCode, EachLinkGetsTheAddressItShows) {
    const std::string link = "<color=red><u><link>«http://good.test»</link></u></color>";
    // The address swallowed by the image must not enter the list of links, or the link shown would
    // be paired with it. The full stop after an address is not part of it.
    EXPECT_THAT(Render("[img] http://bad.test [/img] http://good.test."),
                ElementsAre(Text(""), Image(""), Text("« »" + link + "«.»", {"http://good.test"})));
    // A typed link tag stays literal and adds no entry, so the list holds just the one real link.
    EXPECT_THAT(Render("<color=red><u><link> http://good.test"),
                ElementsAre(Text("«<color=red><u><link> »" + link, {"http://good.test"})));
}

TEST(BBCode, SurvivesAnyDepthOfNesting) {
    std::string post;
    for (int i = 0; i < 50'000; ++i) {
        post += "[b]";
    }
    // Each unclosed tag gives three characters of opening and four of closing markup, hence 7. At
    // this depth a recursive walk could exhaust the stack.
    EXPECT_EQ(BBCode::TransformToRichText(post, true, "red").at(0).Content.size(), 50'000 * 7);
}

}  // namespace
}  // namespace quorvel
