#pragma once

#include <optional>
#include <string_view>

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>

// The small languages of SVG attributes. Whatever is malformed throws `FormatError`, unless it says otherwise.

namespace quorvel::svg {

/// A placement in the plane, as a matrix whose third column is the origin. `a * b` applies b first.
using Transform = glm::mat3;

glm::vec2 Apply(const Transform& transform, glm::vec2 point);
/// How much the transform scales areas, and whether it mirrors them.
float Determinant(const Transform& transform);
Transform Translation(glm::vec2 by);
Transform Scaling(glm::vec2 by);

/// An sRGB colour with channels from 0 to 1. Alpha is not multiplied in.
struct Color {
    float R = 0;
    float G = 0;
    float B = 0;
    float A = 1;

    /// As 0xRRGGBB, each channel clamped and rounded.
    int Rgb() const;
    bool operator==(const Color&) const = default;
};

inline constexpr Color kBlack{0, 0, 0, 1};
inline constexpr Color kClear{0, 0, 0, 0};

Color Lerp(const Color& from, const Color& to, float t);

/// Reads a run of numbers and letters that are parted by blanks, commas or, where that is unambiguous, nothing.
class Scanner {
public:
    explicit Scanner(std::string_view text) : _rest(text) {}

    bool AtEnd();
    bool AtNumber();
    double Number();
    glm::dvec2 Point();
    /// A single 0 or 1.
    bool Flag();
    char Character();
    /// The letters and percent signs that follow, if any.
    std::string_view Word();
    /// Takes the character if it comes next.
    bool Skip(char expected);
    [[noreturn]] void Fail(std::string_view expected) const;

private:
    void SkipSeparators();

    std::string_view _rest;
};

/// In pixels, of which an inch has 96. `whole` is what 100% stands for.
float ParseLength(std::string_view text, float whole);
/// A number or a percentage, brought between 0 and 1.
float ParseOpacity(std::string_view text);
Transform ParseTransform(std::string_view text);
/// Nothing for what is not a colour.
std::optional<Color> ParseColor(std::string_view text);

}  // namespace quorvel::svg
