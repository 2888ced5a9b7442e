#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/text/text_style.hpp"

namespace quorvel::engine {

inline constexpr int kNoLink = -1;
/// Icons fill less of their em than letters seem to.
inline constexpr float kInlineIconScale = 1.2f;

/// How a stretch of text looks once the tags around it are applied.
struct SpanStyle {
    float Size = 0;
    FontFamily Family = FontFamily::Sans;
    FontWeight Weight = FontWeight::Regular;
    bool Italic = false;
    bool Underline = false;
    bool Strikethrough = false;
    std::optional<Color> Tint;
    /// How far lines that begin in this stretch are moved to the right.
    float Indent = 0;
    /// An index into `RichText::LinkIDs`.
    int Link = kNoLink;

    bool operator==(const SpanStyle&) const = default;
};

struct TextSpan {
    std::size_t Start = 0;
    std::size_t End = 0;
    SpanStyle Style;
};

/// Text with its tags taken out. The spans cover it in order; an empty text has one empty span.
struct RichText {
    std::string Text;
    std::vector<TextSpan> Spans;
    std::vector<std::string> LinkIDs;

    /// The span of the character at the offset, or the last one.
    const TextSpan& SpanAt(std::size_t offset) const;
    /// Drops the text from the offset on, and puts `ending` there in the style of what comes before.
    void Truncate(std::size_t offset, std::string_view ending);
};

/// Applies these tags, in either case, unless the style is not `Rich`:
///
///     <b> <i> <u> <s>    <color=#RRGGBB> <color=red> <#RRGGBB>    <size=20> <size=+2> <size=80%> <size=1.5em>
///     <link> <link="id"> <link name="id">    <noparse>    <mspace>    <indent=20>    <br>    <icon=close>
///
/// Each kind nests on its own, so tags may close in any order or never. A closing tag with nothing to close is dropped.
/// Whatever else looks like a tag is ordinary text.
RichText ParseRichText(std::string_view markup, const TextStyle& style);

}  // namespace quorvel::engine
