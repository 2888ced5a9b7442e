#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvel::engine {

/// A colour as meshes and images store it. Alpha is not multiplied in.
struct Color32 {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
    std::uint8_t A = 255;

    bool operator==(const Color32&) const = default;
};

/// An sRGB colour with channels from 0 to 1. Alpha is not multiplied in.
struct Color {
    float R = 0;
    float G = 0;
    float B = 0;
    float A = 1;

    /// From 0xRRGGBB.
    static constexpr Color FromRgb(std::uint32_t rgb, float alpha = 1) {
        return {(rgb >> 16 & 0xff) / 255.f, (rgb >> 8 & 0xff) / 255.f, (rgb & 0xff) / 255.f, alpha};
    }
    static constexpr Color FromBytes(Color32 c) { return {c.R / 255.f, c.G / 255.f, c.B / 255.f, c.A / 255.f}; }
    /// Reads #RGB, #RGBA, #RRGGBB, #RRGGBBAA or a common name such as "red".
    static std::optional<Color> Parse(std::string_view text);

    /// Clamps each channel and rounds it, halves to even.
    Color32 ToBytes() const;
    constexpr Color WithAlpha(float alpha) const { return {R, G, B, alpha}; }

    constexpr Color operator*(const Color& tint) const { return {R * tint.R, G * tint.G, B * tint.B, A * tint.A}; }
    bool operator==(const Color&) const = default;
};

inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kBlack{0, 0, 0, 1};
inline constexpr Color kClear{0, 0, 0, 0};

constexpr Color Lerp(const Color& from, const Color& to, float t) {
    return {from.R + (to.R - from.R) * t, from.G + (to.G - from.G) * t, from.B + (to.B - from.B) * t,
            from.A + (to.A - from.A) * t};
}

}  // namespace quorvel::engine
