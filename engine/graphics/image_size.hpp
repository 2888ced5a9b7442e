#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "engine/math/vector.hpp"

namespace quorvel::engine {

/// The size that an encoded picture claims, read from its header without decoding it. Nothing for data that is no
/// picture `Bitmap::Decode` reads.
std::optional<Vector2Int> EncodedImageSize(std::span<const std::uint8_t> bytes);

}  // namespace quorvel::engine
