#include "engine/math/color.hpp"

#include <algorithm>
#include <cmath>

#include "shared/foundation/bytes/colors.hpp"

namespace quorvel::engine {
namespace {

std::uint8_t ToByte(float channel) {
    return channel > 0 ? static_cast<std::uint8_t>(std::lrint(std::min(channel, 1.f) * 255)) : 0;
}

}  // namespace

std::optional<Color> Color::Parse(std::string_view text) {
    const auto bytes = SharedUtility::ParseColorBytes(text);
    return bytes ? std::optional(FromBytes({(*bytes)[0], (*bytes)[1], (*bytes)[2], (*bytes)[3]})) : std::nullopt;
}

Color32 Color::ToBytes() const {
    return {ToByte(R), ToByte(G), ToByte(B), ToByte(A)};
}

}  // namespace quorvel::engine
