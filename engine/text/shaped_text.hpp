#pragma once

#include <string_view>
#include <vector>

#include "engine/text/shaper.hpp"
#include "engine/text/text_layout.hpp"

namespace quorvel::engine {

/// Where a line lies in the box. Y is negative below the top.
struct LineBox {
    float Left = 0;
    float Top = 0;
    float Baseline = 0;
    float Bottom = 0;

    Rect Between(float from, float to) const {
        return Rect::FromMinMax({Left + std::min(from, to), Bottom}, {Left + std::max(from, to), Top});
    }
};

/// What a TextLayout holds.
struct ShapedText {
    RichText Content;
    /// What the lines were broken for.
    float WrapWidth = kUnbounded;
    /// Mutable because the cells are filled in when a caret first asks; most text never has one.
    mutable std::vector<ShapedLine> Lines;
    mutable bool HasCells = false;
    /// One for each line.
    std::vector<LineBox> Boxes;
    std::vector<TextLink> Links;
    Vector2 Size{0, 0};
    float FontSize = 0;
    bool IsTruncated = false;

    const std::vector<ShapedLine>& LinesWithCells() const;
};

/// Parses, shapes, shrinks, truncates and aligns, or remembers having done so.
std::shared_ptr<const ShapedText> FitText(std::string_view text, const TextStyle& style, Vector2 box);

}  // namespace quorvel::engine
