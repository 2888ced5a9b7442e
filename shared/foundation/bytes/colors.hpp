#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Colours as 0xRRGGBB; higher bits are ignored.

namespace quorvel::SharedUtility {

/// "RRGGBB", without "#".
std::string HexColorFromInt(int color);
/// From alpha, red, green and blue.
int IntColorFromByteArray(std::span<const std::uint8_t, 4> color);
/// Whether white text reads better than black on such a background.
bool ContrastIsWhite(int red, int green);
/// Black or white, whichever reads better on `background`.
int GetContrastColor(int background);
bool ColorsAreAlmostIdentical(int first, int second);
/// Red, green, blue and alpha of #RGB, #RGBA, #RRGGBB, #RRGGBBAA or a common name such as "red", in any case.
std::optional<std::array<std::uint8_t, 4>> ParseColorBytes(std::string_view text);

}  // namespace quorvel::SharedUtility
