#include "server/accounts/image_check.hpp"

#include <array>

#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"

namespace quorvel::server {
namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

int BigEndian(ByteSpan bytes, std::size_t at, std::size_t width) {
    Require(at + width <= bytes.size(), ErrorTypes::ImageFailedToParse);
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value = (value << 8) | bytes[at + i];
    }
    Require(value <= static_cast<std::uint32_t>(std::numeric_limits<int>::max()), ErrorTypes::ImageFailedToParse);
    return static_cast<int>(value);
}

ImageShape PngShape(ByteSpan image) {
    // The IHDR chunk comes first: its length, its name, then the width and the height.
    Require(image.size() >= 24 && std::equal(image.begin() + 12, image.begin() + 16, "IHDR"),
            ErrorTypes::ImageFailedToParse);
    return {BigEndian(image, 16, 4), BigEndian(image, 20, 4), ".png"};
}

/// Walks the markers up to the first frame header, which holds the height and the width.
ImageShape JpegShape(ByteSpan image) {
    std::size_t at = 2;
    while (at + 4 <= image.size()) {
        Require(image[at] == 0xFF, ErrorTypes::ImageFailedToParse);
        const std::uint8_t marker = image[at + 1];
        if (marker == 0xFF) {
            ++at;  // Padding.
            continue;
        }
        const int length = BigEndian(image, at + 2, 2);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            return {BigEndian(image, at + 7, 2), BigEndian(image, at + 5, 2), ".jpg"};
        }
        Require(length >= 2, ErrorTypes::ImageFailedToParse);
        at += 2 + static_cast<std::size_t>(length);
    }
    throw ServerException(ErrorTypes::ImageFailedToParse);
}

}  // namespace

ImageShape CheckImage(ByteSpan image) {
    ImageShape shape;
    if (image.size() >= kPngSignature.size() && std::equal(kPngSignature.begin(), kPngSignature.end(), image.begin())) {
        shape = PngShape(image);
    } else if (image.size() >= 3 && image[0] == 0xFF && image[1] == 0xD8 && image[2] == 0xFF) {
        shape = JpegShape(image);
    } else {
        throw ServerException(ErrorTypes::ImageFailedToParse);
    }
    Require(shape.Width > 0, ErrorTypes::ImageWidthIsZero);
    Require(shape.Height > 0, ErrorTypes::ImageHeightIsZero);
    return shape;
}

}  // namespace quorvel::server
