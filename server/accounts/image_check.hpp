#pragma once

#include <string_view>

#include "shared/foundation/core/bytes.hpp"

namespace quorvel::server {

/// What the file says of itself. Throws `ServerException(ImageFailedToParse)` for what is neither PNG nor JPEG, and
/// `(ImageWidthIsZero)` or `(ImageHeightIsZero)` for an image with no area.
struct ImageShape {
    int Width = 0;
    int Height = 0;
    std::string_view Extension;
};
ImageShape CheckImage(ByteSpan image);

}  // namespace quorvel::server
