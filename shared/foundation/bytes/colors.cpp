#include "shared/foundation/bytes/colors.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

#include <fmt/format.h>

namespace quorvel::SharedUtility {
namespace {

constexpr int kBlack = 0x000000;
constexpr int kWhite = 0xFFFFFF;

std::array<int, 3> Channels(int color) {
    return {color >> 16 & 0xFF, color >> 8 & 0xFF, color & 0xFF};
}

}  // namespace

std::string HexColorFromInt(int color) {
    return fmt::format("{:06X}", color & kWhite);
}

int IntColorFromByteArray(std::span<const std::uint8_t, 4> color) {
    return color[1] << 16 | color[2] << 8 | color[3];
}

bool ContrastIsWhite(int red, int green) {
    return green < 200 && red + green < 390;
}

int GetContrastColor(int background) {
    const auto [red, green, blue] = Channels(background);
    return ContrastIsWhite(red, green) ? kWhite : kBlack;
}

bool ColorsAreAlmostIdentical(int first, int second) {
    return std::ranges::equal(Channels(first), Channels(second), [](int a, int b) { return std::abs(a - b) < 10; });
}

}  // namespace quorvel::SharedUtility
