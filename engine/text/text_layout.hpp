#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/rect.hpp"
#include "engine/text/text_style.hpp"

namespace quorvel::engine {

class DrawList;
struct ShapedText;

inline constexpr float kUnbounded = std::numeric_limits<float>::infinity();

/// A stretch of text inside <link="id">.
struct TextLink {
    std::string ID;
    std::string Text;
    /// One for each line and style that it covers.
    std::vector<Rect> Areas;
};

/// Shaped text, broken into lines for a box: immutable, cheap to copy, and the same at every display scale.
/// The origin is the top left of the box and y points up, so the lines lie below zero. Recent layouts are remembered,
/// so measuring a text and then laying it out shapes it once. Main thread only; it needs no window.
class TextLayout {
public:
    TextLayout();
    TextLayout(std::string_view text, const TextStyle& style, Vector2 box = {kUnbounded, kUnbounded});

    /// The widest line and the height of all lines, rounded up. Even an empty text has one line.
    Vector2 Size() const;
    int LineCount() const;
    /// Smaller than the style's when the text shrank to fit.
    float FontSize() const;
    bool IsTruncated() const;
    /// What is shown, without the tags.
    const std::string& PlainText() const;

    /// Where the origin goes to align the text in a rectangle as wide as the box.
    Vector2 OriginIn(const Rect& rect, VerticalAlignment alignment) const;
    /// `color` is that of untagged text; its alpha fades tagged text too.
    void Draw(DrawList& list, Vector2 origin, const Color& color) const;

    const std::vector<TextLink>& Links() const;
    /// Null where there is none. Valid as long as this layout.
    const TextLink* LinkAt(Vector2 point) const;

    /// Caret positions are byte offsets into PlainText(). The rectangle has no width and the height of its line.
    Rect CaretRect(std::size_t offset) const;
    /// The caret position nearest to a point, inside the text or not. Up, Down, Home and End are points too.
    std::size_t OffsetAt(Vector2 point) const;
    std::vector<Rect> SelectionRects(std::size_t from, std::size_t to) const;

    const ShapedText& Shaped() const { return *_shaped; }

private:
    std::shared_ptr<const ShapedText> _shaped;
};

}  // namespace quorvel::engine
