#pragma once

namespace quorvel::engine {

enum class FontFamily { Sans, Monospace, Icons };
enum class FontWeight { Regular = 400, Medium = 500, SemiBold = 600, Bold = 700 };
enum class HorizontalAlignment { Left, Center, Right };
enum class VerticalAlignment { Top, Middle, Bottom };

/// All that decides where the glyphs of a text go. Its colour is given when it is drawn.
struct TextStyle {
    /// The height of an em, in units.
    float Size = 15;
    FontFamily Family = FontFamily::Sans;
    FontWeight Weight = FontWeight::Regular;
    bool Italic = false;
    bool Underline = false;
    /// The height of a line, in ems of its largest text.
    float LineHeight = 1.35f;
    HorizontalAlignment Alignment = HorizontalAlignment::Left;
    /// Whether tags such as <b> are obeyed or shown.
    bool Rich = true;
    bool Wrap = true;
    /// Ends the text with "…" where it would leave the box. At least one line is kept.
    bool Ellipsis = false;
    /// Lines beyond these are dropped; 0 keeps all.
    int MaxLines = 0;
    /// When above 0 the text shrinks, down to this size, until it fits the box.
    float MinAutoSize = 0;

    bool operator==(const TextStyle&) const = default;
};

}  // namespace quorvel::engine
