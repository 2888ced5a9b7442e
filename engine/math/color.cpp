#include "engine/math/color.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <utility>

namespace quorvel::engine {
namespace {

constexpr std::pair<std::string_view, std::uint32_t> kNamedColors[] = {
    {"aqua", 0x00ffff},      {"black", 0x000000},  {"blue", 0x0000ff},    {"brown", 0xa52a2a},  {"cyan", 0x00ffff},
    {"darkblue", 0x0000a0},  {"gray", 0x808080},   {"fuchsia", 0xff00ff}, {"green", 0x008000},  {"grey", 0x808080},
    {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},   {"magenta", 0xff00ff}, {"maroon", 0x800000}, {"navy", 0x000080},
    {"olive", 0x808000},     {"orange", 0xffa500}, {"purple", 0x800080},  {"red", 0xff0000},    {"silver", 0xc0c0c0},
    {"teal", 0x008080},      {"white", 0xffffff},  {"yellow", 0xffff00},
};

std::optional<Color> ParseHex(std::string_view digits) {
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
    return Color::FromBytes({channels[0], channels[1], channels[2], channels[3]});
}

std::uint8_t ToByte(float channel) {
    return channel > 0 ? static_cast<std::uint8_t>(std::lrint(std::min(channel, 1.f) * 255)) : 0;
}

}  // namespace

std::optional<Color> Color::Parse(std::string_view text) {
    if (text.starts_with('#')) {
        return ParseHex(text.substr(1));
    }
    for (const auto& [name, rgb] : kNamedColors) {
        if (std::ranges::equal(name, text, {}, {}, [](unsigned char c) { return std::tolower(c); })) {
            return FromRgb(rgb);
        }
    }
    return std::nullopt;
}

Color32 Color::ToBytes() const {
    return {ToByte(R), ToByte(G), ToByte(B), ToByte(A)};
}

}  // namespace quorvel::engine
