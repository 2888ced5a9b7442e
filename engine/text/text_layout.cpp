/*
 * Draws a shaped text and translates between points, byte offsets and rectangles. Copies of a
 * TextLayout share one ShapedText, and the methods here only read it, apart from the caret and
 * selection ones, which have its character cells filled in on first use. Runs and cells measure x
 * from the left edge of their line, so each method combines them with the LineBox of the same
 * index to get layout coordinates, where y falls below zero.
 */
#include "engine/text/text_layout.hpp"

#include <algorithm>
#include <cmath>

#include "engine/graphics/draw_list.hpp"
#include "engine/text/glyph_atlas.hpp"
#include "engine/text/shaped_text.hpp"

namespace quorvel::engine {
namespace {

/// In ems.
constexpr float kUnderlineHeight = -0.15f;
constexpr float kStrikethroughHeight = 0.28f;
constexpr float kRuleThickness = 0.07f;
// In ems. An empty line has no cells to highlight, so a selection shows a strip of this width
// there.
constexpr float kLineFeedWidth = 0.3f;

// The origin here is the left end of the line on its baseline, not the top left of the layout.
void DrawRun(DrawList& list, const GlyphRun& run, const SpanStyle& style, Vector2 origin, const Color& base) {
    // A tint with alpha 0.5 under a base with alpha 0.5 is drawn at 0.25.
    const Color color = style.Tint ? style.Tint->WithAlpha(style.Tint->A * base.A) : base;
    const Color32 tint = color.ToBytes();
    for (const PlacedGlyph& glyph : run.Glyphs) {
        DrawGlyph(list, glyph.ID, origin + glyph.Position, style.Size, tint);
    }
    // The height is that of the middle of the rule above the baseline, in ems. At size 40 a
    // strikethrough is 3 thick and starts at 11.2 - 1.5, rounded to 10. Small text still gets a
    // rule of 1.
    const auto drawRule = [&](float height) {
        const float thickness = std::max(1.f, std::round(style.Size * kRuleThickness));
        const float y = std::round(style.Size * height - thickness / 2);
        list.DrawRect(Rect{run.Left, y, run.Right - run.Left, thickness}.Moved(origin), color);
    };
    if (style.Underline) {
        drawRule(kUnderlineHeight);
    }
    if (style.Strikethrough) {
        drawRule(kStrikethroughHeight);
    }
}

/// The last line that starts at or before the offset.
std::size_t LineOf(const std::vector<ShapedLine>& lines, std::size_t offset) {
    // Needs an offset no smaller than the first Start, or the subtraction would go below zero. For
    // "ab" and "cd" split by a line feed, the lines start at 0 and 3: offset 2 gives the first
    // line and 3 the second. Where a line merely wraps, the shared offset goes to the later line.
    return std::ranges::upper_bound(lines, offset, {}, &ShapedLine::Start) - lines.begin() - 1;
}

// Finds the first cell that ends after the offset, so an offset in the middle of a multi-byte
// character gives that character's leading edge. Past the last cell it is the trailing edge of the
// line, and 0 if there are no cells. The cells must be those from LinesWithCells.
float CaretX(const ShapedLine& line, std::size_t offset) {
    const auto cell = std::ranges::upper_bound(line.Cells, offset, {}, &CharacterCell::End);
    if (cell != line.Cells.end()) {
        return cell->Leading;
    }
    return line.Cells.empty() ? 0 : line.Cells.back().Trailing;
}

/// Adds a rectangle, or widens the last one when the two touch.
void AddJoined(std::vector<Rect>& rects, const Rect& rect) {
    // Comparing Y exactly works because the rectangles of one line come from the same box. The
    // half unit lets neighbours that merely touch, or miss by a rounding error, count as
    // overlapping.
    if (!rects.empty() && rects.back().Y == rect.Y && rects.back().Expanded(0.5f).Overlaps(rect)) {
        rects.back() = rects.back().Union(rect);
    } else {
        rects.push_back(rect);
    }
}

}  // namespace

// Shapes an empty text instead of leaving _shaped null, since the other methods dereference it
// unchecked.
TextLayout::TextLayout() : TextLayout("", {}) {}

TextLayout::TextLayout(std::string_view text, const TextStyle& style, Vector2 box)
    : _shaped(FitText(text, style, box)) {}

Vector2 TextLayout::Size() const {
    return _shaped->Size;
}

int TextLayout::LineCount() const {
    return static_cast<int>(_shaped->Lines.size());
}

float TextLayout::FontSize() const {
    return _shaped->FontSize;
}

bool TextLayout::IsTruncated() const {
    return _shaped->IsTruncated;
}

const std::string& TextLayout::PlainText() const {
    return _shaped->Content.Text;
}

Vector2 TextLayout::OriginIn(const Rect& rect, VerticalAlignment alignment) const {
    const float share = alignment == VerticalAlignment::Top ? 0 : alignment == VerticalAlignment::Middle ? 0.5f : 1;
    // Only the vertical space is shared out, as the boxes already contain the horizontal
    // alignment. Text 20 high in the middle of a rectangle 40 high starts 10 below its top.
    return {rect.X, rect.YMax() - (rect.Height - Size().y) * share};
}

void TextLayout::Draw(DrawList& list, Vector2 origin, const Color& color) const {
    for (std::size_t i = 0; i < _shaped->Lines.size(); ++i) {
        const ShapedLine& line = _shaped->Lines[i];
        const LineBox& box = _shaped->Boxes[i];
        // Widened by the height of the line, because glyphs such as slanted ones can reach outside
        // their box and would vanish at the edge of the visible area.
        if (!list.IsVisible(box.Between(0, line.Width).Moved(origin).Expanded(box.Top - box.Bottom))) {
            continue;
        }
        for (const GlyphRun& run : line.Runs) {
            DrawRun(list, run, _shaped->Content.Spans[run.Span].Style, origin + Vector2(box.Left, box.Baseline), color);
        }
    }
}

const std::vector<TextLink>& TextLayout::Links() const {
    return _shaped->Links;
}

// The point is relative to the origin of the layout. If areas overlap, the link that comes first
// in Links wins.
const TextLink* TextLayout::LinkAt(Vector2 point) const {
    const auto found = std::ranges::find_if(Links(), [&](const TextLink& link) {
        return std::ranges::any_of(link.Areas, [&](const Rect& area) { return area.Contains(point); });
    });
    return found == Links().end() ? nullptr : &*found;
}

Rect TextLayout::CaretRect(std::size_t offset) const {
    const std::vector<ShapedLine>& lines = _shaped->LinesWithCells();
    // An offset beyond the text ends up on the last line, at its trailing edge.
    const std::size_t index = LineOf(lines, offset);
    const float x = CaretX(lines[index], offset);
    return _shaped->Boxes[index].Between(x, x);
}

std::size_t TextLayout::OffsetAt(Vector2 point) const {
    const std::vector<ShapedLine>& lines = _shaped->LinesWithCells();
    std::size_t index = 0;
    // Points above the text end on the first line, points below it on the last.
    while (index + 1 < lines.size() && point.y < _shaped->Boxes[index].Bottom) {
        ++index;
    }
    const ShapedLine& line = lines[index];
    // The clamp keeps infinite x usable: every distance would otherwise be infinite, none would
    // beat the initial value, and the start of the line would always win. CaretX is considered as
    // well because Width leaves out the spaces at which a line wraps.
    const float x =
        std::clamp(point.x - _shaped->Boxes[index].Left, -1.f, std::max(line.Width, CaretX(line, line.End)) + 1);

    std::size_t nearest = line.Start;
    float least = kUnbounded;
    const auto consider = [&](std::size_t offset, float edge) {
        // On a tie the offset considered first is kept.
        if (std::abs(edge - x) < least) {
            least = std::abs(edge - x);
            nearest = offset;
        }
    };
    for (const CharacterCell& cell : line.Cells) {
        consider(cell.Start, cell.Leading);
    }
    // The end of a wrapped line is the start of the next, where the caret would show.
    if (index + 1 == lines.size() || lines[index + 1].Start != line.End) {
        consider(line.End, CaretX(line, line.End));
    }
    return nearest;
}

std::vector<Rect> TextLayout::SelectionRects(std::size_t from, std::size_t to) const {
    // The ends may come in either order, as when a selection is dragged backwards.
    const auto [start, end] = std::minmax(from, to);
    const std::vector<ShapedLine>& lines = _shaped->LinesWithCells();
    std::vector<Rect> rects;
    for (std::size_t i = LineOf(lines, start); i < lines.size() && lines[i].Start < end; ++i) {
        const LineBox& box = _shaped->Boxes[i];
        for (const CharacterCell& cell : lines[i].Cells) {
            // A character is selected by where it starts; its rectangle covers it whole. Runs of
            // both directions on one line can leave several separate rectangles.
            if (cell.Start >= start && cell.Start < end) {
                AddJoined(rects, box.Between(cell.Leading, cell.Trailing));
            }
        }
        if (lines[i].Cells.empty() && start < end) {
            rects.push_back(box.Between(0, FontSize() * kLineFeedWidth));
        }
    }
    return rects;
}

}  // namespace quorvel::engine
