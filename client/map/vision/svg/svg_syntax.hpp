#pragma once

#include <optional>
#include <string_view>

#include "engine/math/affine.hpp"
#include "engine/math/color.hpp"

// The small languages of SVG attributes. Whatever is malformed throws `FormatError`, unless it says otherwise.

namespace quorvel::svg {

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
engine::Affine2 ParseTransform(std::string_view text);
/// Nothing for what is not a colour.
std::optional<engine::Color> ParseColor(std::string_view text);

}  // namespace quorvel::svg
