#pragma once

#include <string>
#include <string_view>

#include "engine/graphics/texture.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/theme.hpp"

namespace quorvel::engine {

/// Where a text comes from: a string, a member that is filled in for setting it later, or `{member, "first text"}`.
/// All text may hold tags, so what a player wrote must be made literal first.
struct TextSource {
    TextSource() = default;
    TextSource(const char* text) : Text(text) {}
    TextSource(std::string text) : Text(std::move(text)) {}
    TextSource(std::string_view text) : Text(text) {}
    TextSource(LabelRef& member, std::string text = {}) : Member(member), Text(std::move(text)) {}

    bool IsGiven() const { return Member || !Text.empty(); }

    Out<Label> Member;
    std::string Text;
};

/// A step of the type scale, used as a word: `Heading("Players")`, `Caption(HintLabel)`.
struct TextKind {
    TextStyle Style;
    Color TextColor;

    Node operator()(TextSource source) const;
    Node operator()(LabelRef& member, std::string text) const { return (*this)({member, std::move(text)}); }
};

inline constexpr TextKind Title{Theme::kTitleType, Theme::kStrongText};
inline constexpr TextKind Heading{Theme::kHeadingType, Theme::kStrongText};
inline constexpr TextKind Subheading{Theme::kSubheadingType, Theme::kStrongText};
/// Body text that wraps.
inline constexpr TextKind Paragraph{Theme::kBodyType, Theme::kText};
/// A name or a value: one bright line, cut with an ellipsis.
inline constexpr TextKind Line{Theme::OneLine(Theme::kBodyType), Theme::kStrongText};
/// Small, muted and wrapping.
inline constexpr TextKind Caption{Theme::kCaptionType, Theme::kMutedText};

/// An icon by its Material name.
Node Glyph(std::string icon, float size = Theme::kIconSize);
Node Glyph(Out<Icon> member, std::string icon, float size = Theme::kIconSize);

/// A picture that keeps its shape; a dark tile until it has a sprite. Give it a `Size` or an `Aspect`.
Node Picture(Out<Image> member, Sprite sprite = {});
/// A rounded square of colour, such as a player's.
Node Swatch(Out<Panel> member, const Color& color = Theme::kMutedText);

enum class Tone { Neutral, Accent, Success, Warning, Danger };
Color ColorOf(Tone tone);

/// A small pill: a count, a state, a tag.
Node Badge(TextSource text, Tone tone = Tone::Neutral);
/// An icon on a tinted tile, to lead a list row or a card.
Node IconTile(std::string icon, Tone tone = Tone::Accent, float size = Theme::kControlHeight);
Node Progress(Out<Meter> member, float fraction = 0);
/// A turning arc. The window keeps drawing while one is active.
Node BusyIndicator(float size = Theme::kLeadIconSize);

}  // namespace quorvel::engine
