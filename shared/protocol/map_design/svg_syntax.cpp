/*
 * Parses the text of SVG attributes into numbers, matrices and colours. The parsers for lengths,
 * opacities, transforms and functional colours all run a `Scanner`, which holds the unread rest of
 * the text and moves forward as each piece is taken. Blanks and commas are skipped before a piece
 * is read, so callers need not deal with them. Malformed input raises `FormatError`, mostly
 * through `Scanner::Fail`, which quotes the text where reading stopped.
 */
#include "shared/protocol/map_design/svg_syntax.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "shared/foundation/bytes/colors.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel::svg {
namespace {

using Vector2 = glm::vec2;

/// Far beyond any drawing, and small enough to stay finite through a few multiplications as a float.
constexpr double kLargestNumber = 1e12;

// An inch is 96 pixels, so 12pt is 16 and 25.4mm is 96. An em counts as 16 whatever the font size.
// The empty name stands for a bare number.
constexpr std::pair<std::string_view, double> kPixelsPerUnit[] = {
    {"", 1}, {"px", 1}, {"pt", 96 / 72.0}, {"pc", 16}, {"em", 16}, {"mm", 96 / 25.4}, {"cm", 96 / 2.54}, {"in", 96}};

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

float Radians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180;
}

/// From where the two unit axes and the origin end up.
Transform FromAxes(Vector2 xAxis, Vector2 yAxis, Vector2 origin) {
    // glm takes the values column by column, so each axis fills one column.
    return Transform(xAxis.x, xAxis.y, 0, yAxis.x, yAxis.y, 0, origin.x, origin.y, 1);
}

/// Anticlockwise.
Transform Rotation(float radians) {
    const Vector2 turned(std::cos(radians), std::sin(radians));
    return FromAxes(turned, {-turned.y, turned.x}, {0, 0});
}

// The count is tested together with the name, before any number is indexed, so a known name with
// the wrong count ends in the same error as an unknown one.
Transform NamedTransform(std::string_view name, const std::vector<float>& n) {
    const std::size_t count = n.size();
    if (name == "matrix" && count == 6) {
        return FromAxes({n[0], n[1]}, {n[2], n[3]}, {n[4], n[5]});
    }
    if (name == "translate" && (count == 1 || count == 2)) {
        return Translation({n[0], count == 2 ? n[1] : 0});
    }
    if (name == "scale" && (count == 1 || count == 2)) {
        // With one number, front and back are the same element, so "scale(2)" scales both axes.
        return Scaling({n.front(), n.back()});
    }
    if (name == "rotate" && (count == 1 || count == 3)) {
        const Vector2 pivot = count == 3 ? Vector2(n[1], n[2]) : Vector2(0);
        // Read from the right: the pivot moves to the origin, the turn happens there, and the
        // pivot moves back. With "rotate(90 10 0)" the point (11, 0) becomes (1, 0), then (0, 1),
        // then (10, 1).
        return Translation(pivot) * Rotation(Radians(n[0])) * Translation(-pivot);
    }
    if (name == "skewX" && count == 1) {
        return FromAxes({1, 0}, {std::tan(Radians(n[0])), 1}, {0, 0});
    }
    if (name == "skewY" && count == 1) {
        return FromAxes({1, std::tan(Radians(n[0]))}, {0, 1}, {0, 0});
    }
    throw FormatError(fmt::format("There is no transform \"{}\" of {} numbers", name, count));
}

/// A number of which `full`, or 100%, is the whole.
float ReadFraction(Scanner& scanner, double full) {
    const double number = scanner.Number();
    // With `full` at 255, both "51" and "20%" give 0.2. What lies outside the range is clamped, so
    // 300 counts as 1.
    return static_cast<float>(std::clamp(number / (scanner.Skip('%') ? 100 : full), 0.0, 1.0));
}

std::uint8_t ToByte(float channel) {
    // The comparison is also false for NaN, which thus becomes 0 and never reaches `lrint`.
    return channel > 0 ? static_cast<std::uint8_t>(std::lrint(std::min(channel, 1.f) * 255)) : 0;
}

}  // namespace

// Expects an affine transform: the bottom row is not read and there is no division by it.
Vector2 Apply(const Transform& transform, Vector2 point) {
    return Vector2(transform[2]) + (Vector2(transform[0]) * point.x + Vector2(transform[1]) * point.y);
}

float Determinant(const Transform& transform) {
    return transform[0].x * transform[1].y - transform[0].y * transform[1].x;
}

Transform Translation(Vector2 by) {
    return FromAxes({1, 0}, {0, 1}, by);
}

Transform Scaling(Vector2 by) {
    return FromAxes({by.x, 0}, {0, by.y}, {0, 0});
}

int Color::Rgb() const {
    // Alpha is left out. A colour of (1, 0.5, 0) gives the bytes 255, 128 and 0, which is
    // 0xFF8000.
    return ToByte(R) << 16 | ToByte(G) << 8 | ToByte(B);
}

Color Lerp(const Color& from, const Color& to, float t) {
    return {from.R + (to.R - from.R) * t, from.G + (to.G - from.G) * t, from.B + (to.B - from.B) * t,
            from.A + (to.A - from.A) * t};
}

void Scanner::SkipSeparators() {
    while (!_rest.empty() && (_rest.front() == ',' || (_rest.front() >= '\t' && _rest.front() <= ' '))) {
        _rest.remove_prefix(1);
    }
}

bool Scanner::AtEnd() {
    SkipSeparators();
    return _rest.empty();
}

// Looks at one character only, so `Number` can still fail after this returns true, as on a lone
// minus.
bool Scanner::AtNumber() {
    if (AtEnd()) {
        return false;
    }
    const char next = _rest.front();
    return (next >= '0' && next <= '9') || next == '-' || next == '+' || next == '.';
}

double Scanner::Number() {
    // `from_chars` accepts neither leading blanks nor a plus. This call removes both, as `Skip`
    // drops separators even when the character is not there.
    Skip('+');
    double value = 0;
    // Reading stops where the number can no longer go on, so "10-5" gives 10 and then -5, "1.5.5"
    // gives 1.5 and then .5, and "2em" leaves "em" for the unit.
    const auto [end, error] = std::from_chars(_rest.data(), _rest.data() + _rest.size(), value);
    // `from_chars` also reads "inf" and "nan". Written as a negated comparison, the test turns
    // away NaN along with what is too large.
    if (error != std::errc() || !(std::abs(value) <= kLargestNumber)) {
        Fail("a number");
    }
    _rest.remove_prefix(end - _rest.data());
    return value;
}

glm::dvec2 Scanner::Point() {
    const double x = Number();
    return {x, Number()};
}

// Takes exactly one character, so that flags may be run together with what follows: "0120" can be
// read as 0, 1 and the number 20, where `Number` would take it whole.
bool Scanner::Flag() {
    if (Skip('1')) {
        return true;
    }
    if (!Skip('0')) {
        Fail("0 or 1");
    }
    return false;
}

char Scanner::Character() {
    if (AtEnd()) {
        Fail("more");
    }
    return std::exchange(_rest, _rest.substr(1)).front();
}

std::string_view Scanner::Word() {
    SkipSeparators();
    const auto length = std::ranges::find_if(_rest, [](char c) { return !IsLetter(c) && c != '%'; }) - _rest.begin();
    // `exchange` returns the old view, which is cut to the word, while `_rest` moves past it. The
    // word is empty if no letter or percent sign comes next.
    return std::exchange(_rest, _rest.substr(length)).substr(0, length);
}

bool Scanner::Skip(char expected) {
    const bool found = !AtEnd() && _rest.front() == expected;
    _rest.remove_prefix(found ? 1 : 0);
    return found;
}

void Scanner::Fail(std::string_view expected) const {
    throw FormatError(fmt::format("Expected {} at \"{}\"", expected, Utf16Prefix(_rest, 20)));
}

float ParseLength(std::string_view text, float whole) {
    Scanner scanner(text);
    const double number = scanner.Number();
    const std::string_view unit = scanner.Word();
    if (unit == "%") {
        // "50%" of a `whole` of 8 is 4.
        return static_cast<float>(number / 100) * whole;
    }
    for (const auto& [name, pixels] : kPixelsPerUnit) {
        if (name == unit) {
            return static_cast<float>(number * pixels);
        }
    }
    throw FormatError(fmt::format("Unknown unit \"{}\"", unit));
}

float ParseOpacity(std::string_view text) {
    Scanner scanner(text);
    return ReadFraction(scanner, 1);
}

Transform ParseTransform(std::string_view text) {
    Transform transform(1);
    // "none" is read as an empty list, which leaves the identity.
    for (Scanner scanner(text == "none" ? "" : text); !scanner.AtEnd();) {
        const std::string_view name = scanner.Word();
        // Also keeps the loop from standing still: if no name could be read, nothing but a bracket
        // can follow without an error.
        if (!scanner.Skip('(')) {
            scanner.Fail("(");
        }
        std::vector<float> numbers;
        // A list that is never closed ends in an error, since `Number` fails at the end of the
        // text.
        while (!scanner.Skip(')')) {
            numbers.push_back(static_cast<float>(scanner.Number()));
        }
        // Each new transform goes on the right, so the last one written acts first: "translate(10)
        // scale(2)" takes x = 3 to 6 and then to 16.
        transform = transform * NamedTransform(name, numbers);
    }
    return transform;
}

std::optional<Color> ParseColor(std::string_view text) {
    if (text == "transparent") {
        return kClear;
    }
    if (!text.starts_with("rgb(") && !text.starts_with("rgba(")) {
        const auto bytes = SharedUtility::ParseColorBytes(text);
        if (!bytes) {
            return std::nullopt;
        }
        return Color{(*bytes)[0] / 255.f, (*bytes)[1] / 255.f, (*bytes)[2] / 255.f, (*bytes)[3] / 255.f};
    }
    Scanner scanner(text.substr(text.find('(') + 1));
    // Braces evaluate their parts from left to right, which keeps the three reads in the order
    // red, green, blue.
    Color color{ReadFraction(scanner, 255), ReadFraction(scanner, 255), ReadFraction(scanner, 255)};
    // Takes alpha in both notations: "rgb(255 0 0 / 50%)" and "rgba(255, 0, 0, 0.5)" each give
    // 0.5. Without it the colour stays opaque.
    if (scanner.Skip('/') || scanner.AtNumber()) {
        color.A = ReadFraction(scanner, 1);
    }
    return color;
}

}  // namespace quorvel::svg
