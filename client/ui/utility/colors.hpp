#pragma once

#include <string>
#include <variant>

#include "engine/math/color.hpp"
#include "engine/ui/node.hpp"
#include "shared/model/game/game_color.hpp"

namespace quorvel {
struct SvgObjectFill;
}

namespace quorvel::Utility {

/// A player's colour as the game draws it, on the map and off it: `Calm` of the colour that the player chose.
engine::Color ColorFromGameColor(GameColor color);
/// Text on a player's colour as drawn, such as a chat bubble's: the palette's light grey on its dark colours, and
/// on the others black, or white where the calmed colour is too deep for black to be read, as a pure red's is.
engine::Color TextOnGameColor(GameColor color);
/// Pure, bright colours glare beside each other on a map. Each is drawn a little toward its own lightness and a
/// little darker, the more so the purer it is, so that it keeps its hue and stays told apart from the others; greys
/// are left as they are.
engine::Color Calm(const engine::Color& color);
/// From 0xRRGGBB.
engine::Color ColorFromInt32(int rgb, int alpha = 255);
/// White under fog, and otherwise `Calm`.
engine::Color SvgObjectFillToColor(const SvgObjectFill& fill, int alpha = 255);
/// To 0xRRGGBB, cutting off each channel's fraction.
int Int32FromColor(const engine::Color& color);
int Int32FromColor32(engine::Color32 color);
/// A colour of the theme as the map takes it, to 0xRRGGBB with each channel rounded, and as a plain fill.
int MapColorOf(const engine::Color& color);
SvgObjectFill PlainFillOf(const engine::Color& color);
/// "#FF1000"
std::string ColorToHexString(engine::Color32 color);
/// The text as rich text in a colour of the theme: `InTone(Theme::kArmiesTone, "₳12")`.
std::string InTone(const engine::Color& tone, const std::string& text);

/// Fills a panel with a player's colour, and its pattern if it has one.
void RoundedRectFromGameColor(engine::Panel& panel, GameColor color);

/// For widgets that take a player's colour or any other.
struct ColorOrGameColor {
    ColorOrGameColor(const engine::Color& color = engine::kClear) : Value(color) {}
    ColorOrGameColor(GameColor color) : Value(color) {}

    void Apply(engine::Panel& panel) const;

    std::variant<engine::Color, GameColor> Value;
};

}  // namespace quorvel::Utility

namespace quorvel {

/// A `Swatch` in a player's colour and pattern.
engine::Node PlayerSwatch(engine::Out<engine::Panel> member, GameColor color);

}  // namespace quorvel
