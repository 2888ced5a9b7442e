#pragma once

#include <cstdint>
#include <span>
#include <string>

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

}  // namespace quorvel::SharedUtility
