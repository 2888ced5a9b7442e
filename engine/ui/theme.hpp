#pragma once

#include "engine/math/color.hpp"
#include "engine/text/text_style.hpp"

namespace quorvel::engine {

/// The game's named colours. The darker ones are fills: for text on the dark theme take `Theme::kSuccess` and its kin.
namespace Styles {

inline constexpr Color Yellow = Color::FromRgb(0xaba500);
inline constexpr Color TextColor = Color::FromRgb(0xbababc);
inline constexpr Color Green = Color::FromRgb(0x198225);
inline constexpr Color LightBlue = Color::FromRgb(0x50b2e3);
inline constexpr Color Blue = Color::FromRgb(0x242d9a);
inline constexpr Color Red = Color::FromRgb(0x9a2929);

}  // namespace Styles

/// Every colour, size and gap of the interface.
namespace Theme {

// Surfaces, from the back to the front.
inline constexpr Color kBackground = Color::FromRgb(0x0f131a);
inline constexpr Color kBar = Color::FromRgb(0x151a23);
inline constexpr Color kSurface = Color::FromRgb(0x1a202b);
inline constexpr Color kRaised = Color::FromRgb(0x293241);
/// Lightens whatever surface it lies on, for a card on a card.
inline constexpr Color kVeil = Color::FromRgb(0xa8c0ff, 0.06f);
/// Darkens it, for text fields and wells.
inline constexpr Color kSunken = Color::FromRgb(0x05070b, 0.5f);
inline constexpr Color kScrim = Color::FromRgb(0x04060a, 0.66f);
inline constexpr Color kShadow = Color::FromRgb(0x000000, 0.45f);
inline constexpr Color kBorder = Color::FromRgb(0xb4c8ff, 0.10f);
inline constexpr Color kStrongBorder = Color::FromRgb(0xb4c8ff, 0.22f);

inline constexpr Color kAccent = Styles::LightBlue;
inline constexpr Color kOnAccent = Color::FromRgb(0x06202e);
inline constexpr Color kSuccess = Color::FromRgb(0x5ccb78);
inline constexpr Color kWarning = Color::FromRgb(0xe9c54b);
inline constexpr Color kDanger = Color::FromRgb(0xf27575);

inline constexpr Color kStrongText = Color::FromRgb(0xf0f3f7);
inline constexpr Color kText = Styles::TextColor;
inline constexpr Color kMutedText = Color::FromRgb(0x8a93a2);

// Laid over a control.
inline constexpr Color kHover = Color::FromRgb(0xffffff, 0.08f);
inline constexpr Color kPressed = Color::FromRgb(0x000000, 0.22f);
inline constexpr Color kAccentVeil = kAccent.WithAlpha(0.16f);
inline constexpr Color kSelection = kAccent.WithAlpha(0.35f);

// The 8-point grid.
inline constexpr float kGapTiny = 4;
inline constexpr float kGapSmall = 8;
inline constexpr float kGap = 12;
inline constexpr float kGapLarge = 16;
inline constexpr float kGapHuge = 24;

inline constexpr float kRadiusSmall = 4;
inline constexpr float kRadius = 8;
inline constexpr float kRadiusLarge = 12;
inline constexpr float kRadiusRound = 1000;

inline constexpr float kControlHeight = 40;
inline constexpr float kSmallControlHeight = 32;
inline constexpr float kBarHeight = 56;
inline constexpr float kIconSize = 20;
inline constexpr float kLargeIconSize = 24;
inline constexpr float kDialogWidth = 440;
inline constexpr float kWideDialogWidth = 720;
inline constexpr float kPageWidth = 760;
inline constexpr float kWidePageWidth = 1120;
/// A row this narrow is on a phone.
inline constexpr float kNarrowWidth = 480;

// The type scale.
inline constexpr TextStyle kTitleType{.Size = 26, .Weight = FontWeight::Bold, .LineHeight = 1.25f};
inline constexpr TextStyle kHeadingType{.Size = 18, .Weight = FontWeight::SemiBold};
inline constexpr TextStyle kSubheadingType{.Size = 15, .Weight = FontWeight::SemiBold};
inline constexpr TextStyle kBodyType{.Size = 15, .LineHeight = 1.4f};
inline constexpr TextStyle kCaptionType{.Size = 13};
inline constexpr TextStyle kButtonType{.Size = 14, .Weight = FontWeight::SemiBold};
inline constexpr TextStyle kBadgeType{.Size = 12, .Weight = FontWeight::SemiBold};

/// The same type kept to one line, which ends in an ellipsis where it does not fit.
constexpr TextStyle OneLine(TextStyle type) {
    type.Wrap = false;
    type.Ellipsis = true;
    return type;
}

/// Dark or light, whichever can be read on the fill.
constexpr Color TextOn(const Color& fill) {
    return (0.299f * fill.R + 0.587f * fill.G + 0.114f * fill.B) * fill.A > 0.55f ? kOnAccent : kStrongText;
}

}  // namespace Theme
}  // namespace quorvel::engine
