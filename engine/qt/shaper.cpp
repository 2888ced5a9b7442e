/*
 * Turns rich text into shaped lines with glyph runs and, on request, a cell for each caret step.
 * ShapeLines cuts the text at line feeds and gives each non-empty piece to a Paragraph, which lets
 * Qt break and shape it and then reads the result back. Qt's positions count UTF-16 units while
 * the engine's count bytes, so a table of offsets built during decoding links the two. Lengths are
 * scaled by one factor per paragraph.
 */
#include "engine/text/shaper.hpp"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "engine/qt/application.hpp"
#include "engine/qt/fonts.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel::engine {
namespace {

/// Qt's fixed-point lengths overflow beyond a few million.
constexpr float kWidestLine = 4e6f;
/// In ems. The icon font stands its square on the baseline; this centres it on the capitals.
constexpr float kIconDrop = 0.197f;
constexpr int kTabWidthInEms = 2;

/// Shapes the text between two line feeds. Qt counts UTF-16 units from the paragraph's start and measures in pixels of
/// the shaping size; this converts both.
class Paragraph {
public:
    // Keeps a reference to the text, which must outlive the paragraph. Decoding comes first
    // because ApplyFormats needs the offsets that it records.
    Paragraph(const RichText& text, std::size_t start, std::size_t end)
        : _text(text), _unitsPerPixel(text.SpanAt(start).Style.Size / qt::kShapingSize) {
        _layout.setText(Decode(start, end));
        _layout.setFont(FontOf(text.SpanAt(start)));
        // Keeps the shaping data after endLayout(), since the glyphs and caret positions are read
        // only then.
        _layout.setCacheEnabled(true);

        QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
        // Fixes the base direction, which Qt would otherwise derive from the text.
        option.setTextDirection(Qt::LeftToRight);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setUseDesignMetrics(true);
        option.setTabStopDistance(kTabWidthInEms * qt::kShapingSize);
        _layout.setTextOption(option);
        ApplyFormats();
    }

    void AppendLines(float maxWidth, bool withCells, std::vector<ShapedLine>& lines) {
        _layout.beginLayout();
        for (QTextLine line = _layout.createLine(); line.isValid(); line = _layout.createLine()) {
            // The indent is that of the span in which the line starts, and takes at most half the
            // width: with a width of 100 and an indent of 80, it becomes 50 and leaves 50 for the
            // text.
            const float indent = std::min(_text.SpanAt(_offsets[line.textStart()]).Style.Indent, maxWidth / 2);
            line.setLineWidth(std::min((maxWidth - indent) / _unitsPerPixel, kWidestLine));
            // Each line stays at y 0, so its ascent alone gives the baseline that AddRuns passes
            // on.
            line.setPosition({indent / _unitsPerPixel, 0});
        }
        _layout.endLayout();

        for (int i = 0; i < _layout.lineCount(); ++i) {
            const QTextLine line = _layout.lineAt(i);
            // The index one past the line's last unit is valid even on the last line, because
            // Decode appends the end offset.
            ShapedLine shaped{.Start = _offsets[line.textStart()],
                              .End = _offsets[line.textStart() + line.textLength()],
                              .Width = ToUnits(line.x() + line.horizontalAdvance())};
            AddRuns(line, shaped);
            if (withCells) {
                AddCells(line, shaped);
            }
            lines.push_back(std::move(shaped));
        }
    }

private:
    /// Also notes the byte offset of each UTF-16 unit.
    QString Decode(std::size_t start, std::size_t end) {
        QString decoded;
        for (std::size_t offset = start; offset < end;) {
            const std::size_t first = offset;
            const char32_t character = NextCodePoint(_text.Text, offset);
            // A control character would show as a box; it keeps its place as a zero-width space.
            const bool isControl = (character < 0x20 && character != '\t') || character == 0x7f;
            decoded += QChar::fromUcs4(isControl ? U'\u200b' : character);
            // Both halves of a surrogate pair get the offset of the character's first byte. For
            // "a", a four-byte emoji and "b" from offset 0, the table is 0, 1, 1, 5, and the end
            // offset 6 follows.
            _offsets.resize(decoded.size(), first);
            const QChar::Direction direction = QChar::direction(character);
            _hasRightToLeft |= direction == QChar::DirR || direction == QChar::DirAL;
        }
        _offsets.push_back(end);
        return decoded;
    }

    // Finds the first unit at or after a byte offset, which works because the offsets never
    // decrease. In a table of 0, 1, 1, 5, 6, offset 1 gives position 1 and offset 3, inside a
    // character, gives 3. Offsets beyond the paragraph give its end.
    int PositionOf(std::size_t offset) const {
        return std::ranges::lower_bound(_offsets, std::min(offset, _offsets.back())) - _offsets.begin();
    }

    float ToUnits(qreal pixels) const { return static_cast<float>(pixels) * _unitsPerPixel; }

    QFont FontOf(const TextSpan& span) const {
        // Sizes are relative to the first span, which is shaped at the shaping size: if it has
        // size 10, a span of size 20 is shaped at twice that. The clamp keeps the pixel size valid
        // for extreme ratios.
        return qt::FontFor(span.Style, std::clamp<long>(std::lround(span.Style.Size / _unitsPerPixel), 1, 4096));
    }

    /// The spans that have text between the offsets.
    std::span<const TextSpan> SpansIn(std::size_t start, std::size_t end) const {
        // Depends on the spans lying side by side in one array. The last one is looked up at end -
        // 1, because end itself may belong to the next span.
        return start < end ? std::span(&_text.SpanAt(start), &_text.SpanAt(end - 1) + 1) : std::span<const TextSpan>();
    }

    void ApplyFormats() {
        const std::span<const TextSpan> spans = SpansIn(_offsets.front(), _offsets.back());
        // A single span is already covered by the layout's own font.
        if (spans.size() < 2) {
            return;
        }
        QList<QTextLayout::FormatRange> formats;
        for (const TextSpan& span : spans) {
            QTextCharFormat format;
            format.setFont(FontOf(span));
            // Formats that differ keep ligatures from reaching across spans.
            format.setProperty(QTextFormat::UserProperty, formats.size() % 2);
            formats.push_back({PositionOf(span.Start), PositionOf(span.End) - PositionOf(span.Start), format});
        }
        _layout.setFormats(formats);
    }

    void AddRuns(const QTextLine& line, ShapedLine& shaped) const {
        // A span may run over several lines, so it is clipped to this one before its glyphs are
        // requested.
        for (const TextSpan& span : SpansIn(shaped.Start, shaped.End)) {
            const int from = PositionOf(std::max(span.Start, shaped.Start));
            const int to = PositionOf(std::min(span.End, shaped.End));
            const float drop = span.Style.Family == FontFamily::Icons ? span.Style.Size * kIconDrop : 0;
            for (const QGlyphRun& glyphs : line.glyphRuns(from, to - from)) {
                GlyphRun run = ToRun(glyphs, {0, -drop}, line.ascent());
                // The index of the span in the text, found by pointer distance; this needs the
                // loop to hold a reference, not a copy.
                run.Span = &span - _text.Spans.data();
                run.Right = std::min(run.Right, shaped.Width);
                shaped.Runs.push_back(std::move(run));
            }
        }
    }

    GlyphRun ToRun(const QGlyphRun& glyphs, Vector2 shift, qreal baseline) const {
        const QRectF bounds = glyphs.boundingRect();
        GlyphRun run{.Left = ToUnits(bounds.left()), .Right = ToUnits(bounds.right())};
        const std::uint32_t face = qt::FaceOf(glyphs.rawFont());
        const QList<quint32> indexes = glyphs.glyphIndexes();
        const QList<QPointF> positions = glyphs.positions();
        run.Glyphs.reserve(indexes.size());
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            // Qt's y grows downwards, while the result is measured upwards from the baseline. A
            // negative shift therefore lowers a glyph: an icon of size 20 drops by 3.94.
            const Vector2 position(ToUnits(positions[i].x()), ToUnits(baseline - positions[i].y()));
            run.Glyphs.push_back({{face, indexes[i]}, position + shift});
        }
        return run;
    }

    void AddCells(const QTextLine& line, ShapedLine& shaped) const {
        const int end = line.textStart() + line.textLength();
        for (int position = line.textStart(); position < end;) {
            // Steps by caret position, so a surrogate pair or a letter with its combining marks
            // becomes one cell. The clamp forces at least one unit of progress and stops at the
            // line's end.
            const int next = std::clamp(_layout.nextCursorPosition(position), position + 1, end);
            const auto [leading, trailing] = EdgesOf(line, position, next);
            shaped.Cells.push_back({_offsets[position], _offsets[next], ToUnits(leading), ToUnits(trailing)});
            position = next;
        }
    }

    /// Where the direction changes, Qt's caret after a character is not at that character's edge; its glyphs are.
    std::pair<qreal, qreal> EdgesOf(const QTextLine& line, int position, int next) const {
        // Text without right-to-left characters skips the costlier glyph query.
        if (_hasRightToLeft) {
            if (const QList<QGlyphRun> runs = line.glyphRuns(position, next - position); !runs.empty()) {
                const QRectF bounds = runs.front().boundingRect();
                // Leading means where reading begins, so for right-to-left glyphs it is the right
                // edge and the pair runs backwards.
                return runs.front().isRightToLeft() ? std::pair(bounds.right(), bounds.left())
                                                    : std::pair(bounds.left(), bounds.right());
            }
        }
        return {line.cursorToX(position), line.cursorToX(next)};
    }

    const RichText& _text;
    float _unitsPerPixel;
    std::vector<std::size_t> _offsets;
    bool _hasRightToLeft = false;
    QTextLayout _layout;
};

}  // namespace

std::vector<ShapedLine> ShapeLines(const RichText& text, float maxWidth, bool withCells) {
    qt::EnsureStarted();
    std::vector<ShapedLine> lines;
    // The comparison includes the text's size, so empty text gives one empty line and "a\n" gives
    // two, from 0 to 1 and from 2 to 2.
    for (std::size_t start = 0; start <= text.Text.size();) {
        const std::size_t end = std::min(text.Text.find('\n', start), text.Text.size());
        if (start == end) {
            lines.push_back({start, end});
        } else {
            Paragraph(text, start, end).AppendLines(maxWidth, withCells, lines);
        }
        start = end + 1;
    }
    return lines;
}

}  // namespace quorvel::engine
