/*
 * Turns markup into lines placed in a box and keeps recent results. FitText cleans up the request
 * and asks LayoutCache, which calls Fit on a miss. Fit shapes the text, may shrink it, then
 * truncates, aligns and collects links, in that order, because every pass through BreakLines
 * throws away the boxes that Align fills and the link areas are read from. Lines and Boxes run in
 * parallel: whatever changes Content must go through BreakLines so that their indices keep
 * matching.
 */
#include "engine/text/shaped_text.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/text/boundaries.hpp"
#include "shared/foundation/core/run_state.hpp"

namespace quorvel::engine {
namespace {

constexpr std::string_view kEllipsis = "…";
/// In ems. Capitals are centred in their line, which is what looks centred in a button.
constexpr float kCapitalHeight = 0.727f;
/// Layout arithmetic may hand back a box a hair smaller than the size that was asked for.
constexpr float kTolerance = 0.05f;
// Both the precision at which Shrink stops searching and the smallest font size that FitText lets
// through.
constexpr float kAutoSizeStep = 0.5f;

/// Icons sit within the line of the text around them.
float LargestSizeIn(const ShapedText& text, const ShapedLine& line) {
    float largest = 0;
    for (const GlyphRun& run : line.Runs) {
        const SpanStyle& style = text.Content.Spans[run.Span].Style;
        // The division undoes the icon scale, so an icon of size 18 counts as text of size 15 and
        // does not make its line taller.
        largest = std::max(largest, style.Family == FontFamily::Icons ? style.Size / kInlineIconScale : style.Size);
    }
    // A line without runs, such as a blank one, takes the size of the span at its start and so
    // keeps a height.
    return largest > 0 ? largest : text.Content.SpanAt(line.Start).Style.Size;
}

void BreakLines(ShapedText& text, const TextStyle& style) {
    text.Lines = ShapeLines(text.Content, text.WrapWidth, false);
    // These lines were shaped without cells. If the flag stayed true, LinesWithCells would hand
    // them out as they are and carets would find no characters.
    text.HasCells = false;
    text.Boxes.clear();
    Vector2 extent(0);
    for (const ShapedLine& line : text.Lines) {
        const float size = LargestSizeIn(text, line);
        // Size 15 with a line height of 1.35 gives 20.25, rounded to 20. The baseline then lies
        // 15.45 below the top and the capitals reach up to 4.55 below it, which leaves 4.55 free
        // on either side.
        const float height = std::max(1.f, std::round(size * style.LineHeight));
        text.Boxes.push_back({.Top = -extent.y,
                              .Baseline = -extent.y - (height + size * kCapitalHeight) / 2,
                              .Bottom = -extent.y - height});
        extent = {std::max(extent.x, line.Width), extent.y + height};
    }
    text.Size = glm::ceil(extent);
}

ShapedText Shape(std::string_view markup, TextStyle style, float fontSize, float width) {
    // The trial size goes in before parsing, so ParseRichText sees it as the base size of the
    // text.
    style.Size = fontSize;
    ShapedText text{.Content = ParseRichText(markup, style),
                    .WrapWidth = style.Wrap ? width + kTolerance : kUnbounded,
                    .FontSize = fontSize};
    BreakLines(text, style);
    return text;
}

/// How many lines fit the height and the style's limit; at least one.
std::size_t LinesAllowed(const ShapedText& text, const TextStyle& style, float height) {
    // Bottoms only go down from line to line, so the count is also the number of leading lines
    // that fit. Three lines of 20 in a height of 45 give 2; an infinite height admits them all.
    const std::size_t fitting =
        std::ranges::count_if(text.Boxes, [&](const LineBox& box) { return -box.Bottom <= height + kTolerance; });
    return std::max<std::size_t>(1, style.MaxLines > 0 ? std::min<std::size_t>(fitting, style.MaxLines) : fitting);
}

// Returns the number of lines when none is too wide, which callers compare against as "no such
// line".
std::size_t FirstLineWiderThan(const ShapedText& text, float width) {
    return std::ranges::find_if(text.Lines, [&](const ShapedLine& line) { return line.Width > width + kTolerance; }) -
           text.Lines.begin();
}

// Compares the width of each line instead of Size.x, which is rounded up: a line of 99.4 fits a
// box of 99.5 although Size.x is 100. MaxLines counts here too, so having too many lines also
// makes text shrink.
bool Fits(const ShapedText& text, const TextStyle& style, Vector2 box) {
    return text.Size.y <= box.y + kTolerance && LinesAllowed(text, style, box.y) == text.Lines.size() &&
           FirstLineWiderThan(text, box.x) == text.Lines.size();
}

// Halves the range between a size taken as good and one known not to fit, so the caller must have
// found style.Size too large. From 10 to 20 it tries 15 first and ends after five trials. The
// smallest size is never tested: it comes back even if it does not fit, and Truncate deals with
// the rest.
ShapedText Shrink(std::string_view markup, const TextStyle& style, Vector2 box) {
    ShapedText best = Shape(markup, style, style.MinAutoSize, box.x);
    for (float tooLarge = style.Size; tooLarge - best.FontSize > kAutoSizeStep;) {
        ShapedText trial = Shape(markup, style, (best.FontSize + tooLarge) / 2, box.x);
        if (Fits(trial, style, box)) {
            best = std::move(trial);
        } else {
            tooLarge = trial.FontSize;
        }
    }
    return best;
}

/// Where to cut a line so that an ellipsis fits after it.
std::size_t EllipsisOffset(const ShapedText& text, std::size_t lineIndex, float width) {
    // This call may replace text.Lines, so a reference to a line taken earlier would dangle.
    const ShapedLine& line = text.LinesWithCells()[lineIndex];
    const SpanStyle& style = text.Content.SpanAt(line.Start).Style;
    const RichText ellipsis{std::string(kEllipsis),
                            {{0, kEllipsis.size(), {.Size = LargestSizeIn(text, line), .Weight = style.Weight}}}};
    // Cell widths do not include the indent, so it is taken off here together with the ellipsis.
    float room = width - style.Indent - ShapeLines(ellipsis, kUnbounded, false).front().Width;

    std::size_t offset = line.Start;
    for (const CharacterCell& cell : line.Cells) {
        // In right-to-left text the trailing edge is left of the leading one, hence the absolute
        // value.
        room -= std::abs(cell.Trailing - cell.Leading);
        if (room < 0) {
            break;
        }
        // Spaces use up room but do not move the cut, so the ellipsis follows a word directly. If
        // not even the first character fits, the cut stays at the start of the line.
        if (text.Content.Text[cell.Start] != ' ') {
            offset = cell.End;
        }
    }
    return offset;
}

void Truncate(ShapedText& text, const TextStyle& style, Vector2 box) {
    // Without an ellipsis only MaxLines can drop lines; the height and width of the box are
    // ignored.
    std::size_t keep = LinesAllowed(text, style, style.Ellipsis ? box.y : kUnbounded);
    const std::size_t tooWide = style.Ellipsis ? FirstLineWiderThan(text, box.x) : text.Lines.size();
    if (keep == text.Lines.size() && tooWide == text.Lines.size()) {
        return;
    }
    // The ellipsis ends the text, so nothing may follow the first line that is too wide. If 3
    // lines are allowed and the one at index 1 is too wide, 2 are kept.
    keep = std::min(keep, tooWide + 1);
    const std::size_t lastStart = text.Lines[keep - 1].Start;
    std::size_t cut = style.Ellipsis ? EllipsisOffset(text, keep - 1, box.x) : text.Lines[keep - 1].End;
    // Each attempt cuts a fresh copy; cutting the previous result again would leave its ellipsis
    // in the text.
    const RichText whole = text.Content;
    text.IsTruncated = true;

    // Kerning, or a bolder ellipsis than was measured, can leave the line just too long.
    for (int attempt = 0; attempt < 3; ++attempt, cut = PreviousCharacter(whole.Text, cut)) {
        text.Content = whole;
        text.Content.Truncate(cut, style.Ellipsis ? kEllipsis : "");
        BreakLines(text, style);
        const bool fits = text.Lines.size() <= keep && text.Lines.back().Width <= box.x + kTolerance;
        // Without an ellipsis nothing was added, so one pass is enough. Stepping back stops at the
        // start of the last line so as not to eat into the one before. After three attempts the
        // last result stands, fitting or not.
        if (fits || !style.Ellipsis || cut <= lastStart) {
            break;
        }
    }
}

void Align(ShapedText& text, HorizontalAlignment alignment, float width) {
    const float share = alignment == HorizontalAlignment::Left     ? 0
                        : alignment == HorizontalAlignment::Center ? 0.5f
                                                                   : 1;
    // An infinite width would make Left infinite, or not a number when multiplied by 0. The widest
    // line stands in for it, so the lines align with each other.
    const float room = std::isfinite(width) ? width : text.Size.x;
    for (std::size_t i = 0; i < text.Lines.size(); ++i) {
        // Negative when a line is wider than the room: 120 centred in 100 starts at -10.
        text.Boxes[i].Left = (room - text.Lines[i].Width) * share;
    }
}

void CollectLinks(ShapedText& text) {
    const RichText& content = text.Content;
    text.Links.clear();
    // Links follows the order of LinkIDs because the Link of a style indexes both.
    for (const std::string& id : content.LinkIDs) {
        text.Links.push_back({id});
    }
    for (const TextSpan& span : content.Spans) {
        if (span.Style.Link != kNoLink) {
            text.Links[span.Style.Link].Text.append(content.Text, span.Start, span.End - span.Start);
        }
    }
    for (std::size_t i = 0; i < text.Lines.size(); ++i) {
        for (const GlyphRun& run : text.Lines[i].Runs) {
            if (const int link = content.Spans[run.Span].Style.Link; link != kNoLink) {
                text.Links[link].Areas.push_back(text.Boxes[i].Between(run.Left, run.Right));
            }
        }
    }
}

ShapedText Fit(std::string_view markup, const TextStyle& style, Vector2 box) {
    // Most text is measured first and then fits as measured, so it need not be shaped again.
    const bool isBounded = box != Vector2(kUnbounded);
    // Goes back through the cache, but only one level deep: the unbounded request is not bounded
    // itself and shapes directly.
    const std::shared_ptr<const ShapedText> natural = isBounded ? FitText(markup, style, Vector2(kUnbounded)) : nullptr;
    // Without wrapping, the width has no say in where lines break, so the natural lines serve any
    // box. With wrapping they serve only if they fit it. Lines already cut by MaxLines are not
    // reused.
    const bool keepsLines = natural && !natural->IsTruncated && (!style.Wrap || Fits(*natural, style, box));
    // A copy, since the cached layout is shared and the steps below change the text.
    ShapedText text = keepsLines ? *natural : Shape(markup, style, style.Size, box.x);

    if (style.MinAutoSize > 0 && style.MinAutoSize < style.Size && isBounded && !Fits(text, style, box)) {
        text = Shrink(markup, style, box);
    }
    Truncate(text, style, box);
    Align(text, style.Alignment, box.x);
    CollectLinks(text);
    return text;
}

/// Keeps what was asked for lately: when the recent generation is full, the older one is forgotten.
class LayoutCache {
public:
    std::shared_ptr<const ShapedText> Get(std::string_view text, const TextStyle& style, Vector2 box) {
        Key key{std::string(text), style, box};
        if (const auto recent = _recent.find(key); recent != _recent.end()) {
            return recent->second;
        }
        const auto older = _older.find(key);
        // Fit may re-enter Get and swap the generations, so neither iterator may be used after it.
        // An entry found in the older generation is put into the recent one below and so survives
        // the next swap.
        auto shaped = older != _older.end() ? older->second : std::make_shared<ShapedText>(Fit(text, style, box));
        _recentWeight += kWeightOfEntry + text.size();
        if (_recentWeight > kWeightOfGeneration) {
            // Forgetting a generation only drops the cache's references; a TextLayout that holds
            // one of its entries keeps it alive.
            _older = std::exchange(_recent, {});
            _recentWeight = 0;
        }
        _recent.emplace(std::move(key), shaped);
        return shaped;
    }

private:
    /// In characters.
    static constexpr std::size_t kWeightOfEntry = 32;
    static constexpr std::size_t kWeightOfGeneration = 400'000;

    struct Key {
        std::string Text;
        TextStyle Style;
        Vector2 Box;

        bool operator==(const Key&) const = default;
    };

    // The style and the height are left out of the hash; keys that differ only there share a
    // bucket and are told apart by ==.
    struct Hash {
        std::size_t operator()(const Key& key) const {
            return std::hash<std::string>()(key.Text) ^ std::hash<float>()(key.Box.x);
        }
    };

    std::unordered_map<Key, std::shared_ptr<const ShapedText>, Hash> _recent;
    std::unordered_map<Key, std::shared_ptr<const ShapedText>, Hash> _older;
    std::size_t _recentWeight = 0;
};

}  // namespace

// Fills in the cells on the first call by shaping again with the same content and width, so the
// boxes still match. It changes a layout that others may share, which is why it must stay on one
// thread.
const std::vector<ShapedLine>& ShapedText::LinesWithCells() const {
    if (!std::exchange(HasCells, true)) {
        Lines = ShapeLines(Content, WrapWidth, true);
    }
    return Lines;
}

std::shared_ptr<const ShapedText> FitText(std::string_view text, const TextStyle& style, Vector2 box) {
    // When the height cannot change the result it is made infinite, so requests that differ only
    // in height share one cache entry.
    const bool heightMatters = style.Ellipsis || style.MinAutoSize > 0;
    TextStyle sound = style;
    sound.Size = std::max(kAutoSizeStep, std::min(style.Size, 4096.f));
    return RunState<LayoutCache>().Get(text, sound,
                                       {std::max(0.f, box.x), heightMatters ? std::max(0.f, box.y) : kUnbounded});
}

}  // namespace quorvel::engine
