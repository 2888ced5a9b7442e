// Rich text, which labels show from whatever a player, map, mod or server wrote, and the helpers that make it safe.
#include <string>

#include "engine/text/rich_text.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "tests/fuzz/fuzz_input.hpp"

using namespace quorvel;

namespace {

/// The spans cover the text in order, and every link names one of the ids.
void CheckCovers(const engine::RichText& rich) {
    fuzz::Check(!rich.Spans.empty(), "there is always a span");
    std::size_t at = 0;
    for (const engine::TextSpan& span : rich.Spans) {
        fuzz::Check(span.Start == at && span.End >= span.Start, "the spans follow one another");
        fuzz::Check(span.Style.Link == engine::kNoLink ||
                        (span.Style.Link >= 0 && static_cast<std::size_t>(span.Style.Link) < rich.LinkIDs.size()),
                    "a span's link is one of the ids");
        at = span.End;
    }
    fuzz::Check(at == rich.Text.size(), "the spans reach the end of the text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view markup = fuzz::Text(data, size);
    const engine::TextStyle rich;
    engine::TextStyle plain;
    plain.Rich = false;

    engine::RichText parsed = engine::ParseRichText(markup, rich);
    CheckCovers(parsed);
    const engine::RichText asWritten = engine::ParseRichText(markup, plain);
    CheckCovers(asWritten);

    // What goes through Literal shows exactly as it was written.
    const engine::RichText literal = engine::ParseRichText(RichTextUtility::Literal(markup), rich);
    fuzz::Check(literal.Text == asWritten.Text, "a literal shows its text unchanged");
    fuzz::Check(literal.LinkIDs.empty(), "a literal holds no link");

    // Cleaned text holds no link but the chat's own chips; each helper must take any input.
    CheckCovers(engine::ParseRichText(RichTextUtility::CleanChatRichText(markup), rich));
    const engine::RichText escaped = engine::ParseRichText(RichTextUtility::CleanAndEscape(markup), rich);
    CheckCovers(escaped);
    fuzz::Check(escaped.LinkIDs.empty(), "escaped text holds no link");
    CheckCovers(engine::ParseRichText(RichTextUtility::EscapeRichText(markup), rich));
    (void)RichTextUtility::Convert(markup);

    // Cutting the text where a label runs out of room, at the start of a character.
    if (!parsed.Text.empty()) {
        std::size_t cut = (size * 7919) % (parsed.Text.size() + 1);
        while (cut > 0 && cut < parsed.Text.size() && (static_cast<unsigned char>(parsed.Text[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        parsed.Truncate(cut, "…");
        CheckCovers(parsed);
    }
    return 0;
}
