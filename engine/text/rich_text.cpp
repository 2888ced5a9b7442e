/*
 * Turns markup into plain text with styled spans, and shortens such text. ParseRichText repairs
 * the bytes, then has the Parser read tags or, for plain styles, append the text whole. ReadTag
 * changes the open switches and stacks, and whatever is not a tag is appended in the style they
 * add up to. Spans follow each other without gaps and there is at least one after parsing; SpanAt
 * and Truncate rely on both.
 */
#include "engine/text/rich_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <set>

#include "engine/text/icons.hpp"
#include "shared/foundation/core/fuzz_seeds.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel::engine {
namespace {

// Counts both brackets. It also bounds how far each opening bracket is searched for its end.
constexpr std::size_t kMaxTagLength = 256;
/// Limits on what a tag can ask for, since players write markup too.
constexpr float kMinTagSize = 4;
constexpr float kMaxTagSize = 200;
constexpr float kMaxIndent = 200;
/// Each size costs a font engine, and hundreds of them take seconds.
constexpr std::size_t kMaxDistinctSizes = 8;

std::string_view Unquoted(std::string_view value) {
    // The size test keeps a lone quote from serving as both the opening and the closing one.
    const bool isQuoted = value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0];
    return isQuoted ? value.substr(1, value.size() - 2) : value;
}

/// Reads "12", "12px", "1.5em", "80%", "+2" or "-2"; all but the first two are relative to `em`.
std::optional<float> ParseLength(std::string_view text, float em) {
    const bool isRelative = text.starts_with('+') || text.starts_with('-');
    // from_chars reads a minus but not a plus, so only the plus is removed. With em at 20, "-2"
    // gives 18, "1.5em" gives 30, "80%" gives 16 and "+50%" gives 30.
    text.remove_prefix(text.starts_with('+') ? 1 : 0);
    float number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars also accepts "inf" and "nan", which must not become sizes.
    if (error != std::errc() || !std::isfinite(number)) {
        return std::nullopt;
    }
    const std::string_view unit = text.substr(end - text.data());
    if (unit == "em" || unit == "%") {
        number *= unit == "%" ? em / 100 : em;
    } else if (!unit.empty() && unit != "px") {
        return std::nullopt;
    }
    return isRelative ? em + number : number;
}

// Each kind of tag has its own state, so tags of different kinds may close in any order. Switches
// count their depth, while for colors, sizes and indents the innermost value applies. Links do not
// nest: a new one replaces the last, and closing clears it. Finish moves the result out, so it is
// called once, at the end.
class Parser {
public:
    explicit Parser(const TextStyle& style)
        : _base{.Size = style.Size,
                .Family = style.Family,
                .Weight = style.Weight,
                .Italic = style.Italic,
                .Underline = style.Underline} {}

    void Read(std::string_view markup) {
        while (!markup.empty()) {
            const std::size_t tagLength = ReadTag(markup);
            // The search starts at 1 so that an opening bracket that begins no tag is used up as
            // text; from 0 the length would be 0 and the loop would never end.
            const std::size_t length = tagLength > 0 ? tagLength : std::min(markup.find('<', 1), markup.size());
            if (tagLength == 0) {
                Append(markup.substr(0, length));
            }
            markup.remove_prefix(length);
        }
    }

    void Append(std::string_view text) { Append(text, CurrentStyle()); }

    RichText Finish() {
        if (_result.Spans.empty()) {
            // Empty markup still gets a span, because SpanAt falls back on the last one.
            _result.Spans.push_back({0, 0, _base});
        }
        return std::move(_result);
    }

private:
    // The order must match kSwitchNames, since DepthOf uses a name's position there as the index
    // into _depths.
    enum Switch { Bold, Italic, Underline, Strikethrough, Monospace, SwitchCount };
    static constexpr std::array<std::string_view, SwitchCount> kSwitchNames{"b", "i", "u", "s", "mspace"};

    /// Applies the tag that the markup starts with and returns its length; 0 when there is none.
    std::size_t ReadTag(std::string_view markup) {
        // A line break or another opening bracket before the closing one means that this is text.
        const std::size_t end = markup[0] == '<' ? markup.substr(0, kMaxTagLength).find_first_of("<>\n", 1) : 0;
        if (end == 0 || end == std::string_view::npos || markup[end] != '>') {
            return 0;
        }
        const std::string_view tag = markup.substr(1, end - 1);
        const std::string name = ToLower(tag.substr(0, tag.find_first_of("= ")));
        if (_isLiteral) {
            // Until the closing noparse tag, every other tag returns 0 and so shows as text. The
            // closing tag itself is swallowed.
            _isLiteral = !EqualsIgnoreCase(tag, "/noparse");
            return _isLiteral ? 0 : end + 1;
        }
        const std::size_t equals = tag.find('=');
        const bool hasValue = equals != std::string_view::npos;
        // "a <b and c> d" is prose, not a bold tag.
        if (tag.substr(0, equals).find(' ') != std::string_view::npos && name != "link" && name != "br") {
            return 0;
        }
        const bool known = name.starts_with('/') ? Close(name.substr(1))
                                                 : Open(name, hasValue ? Unquoted(tag.substr(equals + 1)) : "");
        // An unknown tag, or one whose value cannot be read, stays visible as text.
        return known ? end + 1 : 0;
    }

    bool Open(std::string_view name, std::string_view value) {
        if (int* depth = DepthOf(name)) {
            ++*depth;
        } else if (name == "color" || name.starts_with('#')) {
            // A tag that starts with # is itself the color. Both forms are closed by the color
            // tag.
            return Push(_colors, Color::Parse(name == "color" ? value : name));
        } else if (name == "size") {
            return Push(_sizes, AllowedSize(value));
        } else if (name == "indent") {
            return Push(_indents, ParseLength(value, _base.Size));
        } else if (name == "link") {
            // The index is taken before the ID is added, so the first link is 0.
            _link = static_cast<int>(_result.LinkIDs.size());
            _result.LinkIDs.emplace_back(value);
        } else if (name == "noparse") {
            _isLiteral = true;
        } else if (name == "br" || name == "br/") {
            Append("\n");
        } else if (name == "icon" && IsIconName(value)) {
            AppendIcon(value);
        } else {
            return false;
        }
        return true;
    }

    // Closing something that is not open has no effect, but the tag is still swallowed.
    bool Close(std::string_view name) {
        if (int* depth = DepthOf(name)) {
            *depth = std::max(0, *depth - 1);
        } else if (name == "color") {
            Pop(_colors);
        } else if (name == "size") {
            Pop(_sizes);
        } else if (name == "indent") {
            Pop(_indents);
        } else if (name == "link") {
            _link = kNoLink;
        } else {
            return name == "noparse";
        }
        return true;
    }

    std::optional<float> AllowedSize(std::string_view value) {
        // Relative to the base size, not the enclosing tag: with a base of 20, 50% inside 200%
        // gives 10, not 20.
        const std::optional<float> asked = ParseLength(value, _base.Size);
        if (!asked) {
            return std::nullopt;
        }
        const float size = std::clamp(*asked, kMinTagSize, kMaxTagSize);
        if (_usedSizes.size() < kMaxDistinctSizes) {
            _usedSizes.insert(size);
        }
        // While there is room, the size itself is in the set and wins with distance 0. Once the
        // set is full, the nearest takes its place: if it holds 20 and 30 with none between, 24
        // becomes 20. Closing a tag frees no room.
        return std::ranges::min(_usedSizes, {}, [&](float used) { return std::abs(used - size); });
    }

    int* DepthOf(std::string_view name) {
        const auto found = std::ranges::find(kSwitchNames, name);
        return found == kSwitchNames.end() ? nullptr : &_depths[found - kSwitchNames.begin()];
    }

    template <class Value>
    static bool Push(std::vector<Value>& stack, const std::optional<Value>& value) {
        if (value) {
            stack.push_back(*value);
        }
        return value.has_value();
    }

    template <class Value>
    static void Pop(std::vector<Value>& stack) {
        if (!stack.empty()) {
            stack.pop_back();
        }
    }

    SpanStyle CurrentStyle() const {
        // Tags only add to the base: a bold base stays bold whatever is closed. An indent of "-30"
        // with a base of 20 comes to -10 and is raised to 0 here.
        return {.Size = _sizes.empty() ? _base.Size : _sizes.back(),
                .Family = _depths[Monospace] > 0 ? FontFamily::Monospace : _base.Family,
                .Weight = _depths[Bold] > 0 ? FontWeight::Bold : _base.Weight,
                .Italic = _depths[Italic] > 0 || _base.Italic,
                .Underline = _depths[Underline] > 0 || _base.Underline,
                .Strikethrough = _depths[Strikethrough] > 0,
                .Tint = _colors.empty() ? std::nullopt : std::optional(_colors.back()),
                .Indent = _indents.empty() ? 0 : std::clamp(_indents.back(), 0.f, kMaxIndent),
                .Link = _link};
    }

    /// The icon font turns an icon's name into one glyph.
    void AppendIcon(std::string_view name) {
        const SpanStyle around = CurrentStyle();
        // The name itself goes into the text, so an icon named "close" takes up five bytes of
        // offsets. Weight, slant and lines are left at their defaults.
        Append(name, {.Size = around.Size * kInlineIconScale,
                      .Family = FontFamily::Icons,
                      .Tint = around.Tint,
                      .Indent = around.Indent,
                      .Link = around.Link});
    }

    void Append(std::string_view text, const SpanStyle& style) {
        std::vector<TextSpan>& spans = _result.Spans;
        // Each icon gets a span of its own even beside an equal one; otherwise two names would run
        // together, and Truncate could not tell where one icon starts.
        if (spans.empty() || spans.back().Style != style || style.Family == FontFamily::Icons) {
            spans.push_back({_result.Text.size(), 0, style});
        }
        _result.Text += text;
        spans.back().End = _result.Text.size();
    }

    const SpanStyle _base;
    RichText _result;
    std::array<int, SwitchCount> _depths{};
    std::vector<Color> _colors;
    std::vector<float> _sizes;
    std::set<float> _usedSizes;
    std::vector<float> _indents;
    int _link = kNoLink;
    bool _isLiteral = false;
};

}  // namespace

const TextSpan& RichText::SpanAt(std::size_t offset) const {
    // Finds the first span that ends after the offset. With spans 0 to 3 and 3 to 7, offset 3
    // gives the second, and so does 7 or more, as the last.
    const auto found = std::ranges::upper_bound(Spans, offset, {}, &TextSpan::End);
    return found == Spans.end() ? Spans.back() : *found;
}

void RichText::Truncate(std::size_t offset, std::string_view ending) {
    // An icon goes whole or not at all.
    if (const TextSpan& cut = SpanAt(offset); cut.Style.Family == FontFamily::Icons && offset < cut.End) {
        offset = cut.Start;
    }
    // The ending takes the style of the last byte that is kept. It is copied, since the spans
    // change below.
    SpanStyle style = SpanAt(offset == 0 ? 0 : offset - 1).Style;
    // In the icon font the ending could turn into a glyph, so it gets a text font, and the icon
    // scale is undone.
    if (style.Family == FontFamily::Icons) {
        style.Family = FontFamily::Sans;
        style.Size /= kInlineIconScale;
    }
    std::erase_if(Spans, [&](const TextSpan& span) { return span.Start >= offset; });
    if (!Spans.empty()) {
        // The spans left all start before the offset, so only the last can reach beyond it.
        Spans.back().End = offset;
    }
    // Throws std::out_of_range if the offset is beyond the end of the text.
    Text.replace(offset, std::string::npos, ending);
    if (!Spans.empty() && Spans.back().Style == style) {
        // Cutting "Hello world" at 5 with the ending "..." leaves one span, 0 to 8.
        Spans.back().End = Text.size();
    } else {
        Spans.push_back({offset, Text.size(), style});
    }
}

RichText ParseRichText(std::string_view markup, const TextStyle& style) {
    FuzzSeeds::Keep("rich_text", markup);
    // Repaired before parsing, so that span offsets count the bytes of the repaired text.
    const std::string text = ToValidUtf8(markup);
    Parser parser(style);
    if (style.Rich) {
        parser.Read(text);
    } else {
        parser.Append(text);
    }
    return parser.Finish();
}

}  // namespace quorvel::engine
