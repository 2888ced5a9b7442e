#include "shared/foundation/markup/rich_text.hpp"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "shared/foundation/text/regex.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel {
namespace {

const Regex& IntactChip() {
    static const Regex kChip(R"re(<color=blue><u><link name="(?<ID>[0-9a-z_]+)">[^<]+</link></u></color>)re");
    return kChip;
}

/// The run of adjoining tags around one piece of a broken chip.
struct ChipRemnant {
    bool IsLinkStart = false;
    std::size_t Begin = 0;
    std::size_t End = 0;
};

std::size_t BeginOfTagRun(std::string_view text, std::size_t at) {
    while (at > 0 && (text[at] != '<' || text[at - 1] == '>')) {
        --at;
    }
    return at;
}

/// A chip's closing ends with its colour tag, even when other tags follow at once.
std::size_t EndOfTagRun(std::string_view text, std::size_t at, bool isLinkStart) {
    constexpr std::string_view kColorEnd = "</color";
    while (at < text.size()) {
        if (text[at] == '>' && at + 1 < text.size() && text[at + 1] != '<') {
            return at + 1;
        }
        const bool endsColorTag = !isLinkStart && text.substr(0, at).ends_with(kColorEnd);
        NextCodePoint(text, at);
        if (endsColorTag) {
            break;
        }
    }
    return at;
}

std::vector<ChipRemnant> FindChipRemnants(std::string_view text) {
    static const Regex kChipPiece("<color=blue>|<u><link|</link>|</u></color>");
    std::vector<ChipRemnant> remnants;
    for (const RegexMatch& piece : kChipPiece.Matches(text)) {
        const bool isLinkStart = !piece.Group().starts_with("</");
        const ChipRemnant remnant{isLinkStart, BeginOfTagRun(text, piece.Begin()),
                                  EndOfTagRun(text, piece.Begin(), isLinkStart)};
        // The two pieces of one opening, or of one closing, lie in the same run.
        if (remnants.empty() || remnants.back().Begin != remnant.Begin || remnants.back().End != remnant.End) {
            remnants.push_back(remnant);
        }
    }
    return remnants;
}

}  // namespace

namespace RichTextUtility {

std::string Literal(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    // With the span broken inside every "</", no closing tag can form in it, and no character is lost.
    return fmt::format("<noparse>{}</noparse>", ReplaceAll(text, "</", "<</noparse><noparse>/"));
}

std::string ChatLinkChip(std::string_view id, std::string_view label) {
    std::string plainLabel(label);
    std::erase_if(plainLabel, [](char character) { return character == '<' || character == '>'; });
    return fmt::format(R"(<color=blue><u><link name="{}">{}{})", id, plainLabel, ZkUtility::RichTextLinkPostfix);
}

std::string CleanChatRichText(std::string_view text) {
    std::string cleaned;
    std::size_t position = 0;
    for (const RegexMatch& chip : IntactChip().Matches(text)) {
        cleaned += CleanAndEscape(text.substr(position, chip.Begin() - position));
        cleaned += chip.Group();
        position = chip.End();
    }
    return cleaned + CleanAndEscape(text.substr(position));
}

std::string CleanAndEscape(std::string_view text) {
    const std::vector<ChipRemnant> remnants = FindChipRemnants(text);
    std::string kept;
    std::size_t position = 0;
    for (auto remnant = remnants.begin(); remnant != remnants.end(); ++remnant) {
        if (position < remnant->Begin) {
            kept += text.substr(position, remnant->Begin - position);
        }
        // An opening that still has its closing takes the label between them along.
        if (remnant->IsLinkStart && remnant + 1 != remnants.end() && !remnant[1].IsLinkStart) {
            ++remnant;
        }
        position = remnant->End;
    }
    kept += text.substr(position);
    return EscapeRichText(kept);
}

std::string EscapeRichText(std::string_view text) {
    static const Regex kTagStart(
        "<(/*(?:b|i|s|u|a|font|pos|voffset|page|nobr|material|link|width|color|cspace|mspace|class|indent|line|"
        "lowercase|margin|noparse|mark|rotate|#|br))",
        {.IgnoreCase = true});
    return kTagStart.Replace(text, "< $1");
}

std::string Convert(std::string_view richText) {
    return IntactChip().Replace(richText, [](const RegexMatch& chip) {
        const std::vector<std::string> parts = Split(chip.Group("ID"), "_");
        return parts.size() == 2 ? fmt::format("<a {}={}>", parts[0], parts[1]) : std::string();
    });
}

}  // namespace RichTextUtility

std::string ZkUtility::RichTextLinkPrefix(std::string_view color) {
    return fmt::format("<color={}><u><link>", color);
}

}  // namespace quorvel
