#include "shared/foundation/bytes/colors.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <utility>

#include <fmt/format.h>

namespace quorvel::SharedUtility {
namespace {

constexpr int kBlack = 0x000000;
constexpr int kWhite = 0xFFFFFF;

std::array<int, 3> Channels(int color) {
    return {color >> 16 & 0xFF, color >> 8 & 0xFF, color & 0xFF};
}

constexpr std::pair<std::string_view, std::uint32_t> kNamedColors[] = {
    {"aqua", 0x00ffff},      {"black", 0x000000},  {"blue", 0x0000ff},    {"brown", 0xa52a2a},  {"cyan", 0x00ffff},
    {"darkblue", 0x0000a0},  {"gray", 0x808080},   {"fuchsia", 0xff00ff}, {"green", 0x008000},  {"grey", 0x808080},
    {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},   {"magenta", 0xff00ff}, {"maroon", 0x800000}, {"navy", 0x000080},
    {"olive", 0x808000},     {"orange", 0xffa500}, {"purple", 0x800080},  {"red", 0xff0000},    {"silver", 0xc0c0c0},
    {"teal", 0x008080},      {"white", 0xffffff},  {"yellow", 0xffff00},
};

std::optional<std::array<std::uint8_t, 4>> ParseHex(std::string_view digits) {
    const std::size_t length = digits.size();
    if (length != 3 && length != 4 && length != 6 && length != 8) {
        return std::nullopt;
    }
    const std::size_t width = length <= 4 ? 1 : 2;
    std::array<std::uint8_t, 4> channels{0, 0, 0, 255};
    for (std::size_t i = 0; i < length / width; ++i) {
        const char* first = digits.data() + i * width;
        if (std::from_chars(first, first + width, channels[i], 16).ptr != first + width) {
            return std::nullopt;
        }
        channels[i] *= width == 1 ? 0x11 : 1;
    }
    return channels;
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

std::optional<std::array<std::uint8_t, 4>> ParseColorBytes(std::string_view text) {
    if (text.starts_with('#')) {
        return ParseHex(text.substr(1));
    }
    for (const auto& [name, rgb] : kNamedColors) {
        if (std::ranges::equal(name, text, {}, {}, [](unsigned char c) { return std::tolower(c); })) {
            return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(rgb >> 16),
                                               static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb),
                                               255};
        }
    }
    return std::nullopt;
}

}  // namespace quorvel::SharedUtility
