#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "shared/foundation/codecs/jpeg_scans.hpp"
#include "shared/foundation/core/bytes.hpp"

namespace quorvel::server {

enum class ImageFormat : std::uint8_t { Png, Jpeg };

/// A picture as the server keeps and serves it: decoded whole by the image library, within the bounds that its use
/// sets, and encoded again, so that what devices are given is what the server wrote, never the bytes that were sent.
/// The work takes a few tens of milliseconds for the largest, and runs outside the store's writer.
struct CheckedImage {
    int Width = 0;
    int Height = 0;
    ImageFormat Format = ImageFormat::Png;
    Bytes Encoded;

    /// ".png" or ".jpg".
    std::string_view Extension() const;
};

struct ImageLimits {
    /// Pixels of any picture, whatever its use allows: 64 MB once decoded.
    static constexpr std::int64_t kMostPixels = 4096 * 4096;
    /// Scans of a progressive JPEG, each of which is decoded over the whole picture.
    static constexpr int kMostScans = kMostJpegScans;
};

/// Decodes a PNG or JPEG and encodes it again, as `as` says or else in the format that it came in; a picture with
/// transparency made a JPEG lies on white. Throws `ServerException(ImageFailedToParse)` for what is neither or does
/// not decode, `(ImageWidthIsZero)` or `(ImageHeightIsZero)` for a picture with no area, and `(ImageTooBig)`, naming
/// the bound, for one wider than `widest`, taller than `tallest` or of more than `kMostPixels`, before any of its
/// pixels are decoded.
/// Encodes pixels that the server drew, RGB row by row from the top, as a JPEG.
Bytes EncodeJpeg(int width, int height, ByteSpan rgb);

CheckedImage ReencodeImage(ByteSpan image, int widest, int tallest, std::optional<ImageFormat> as = std::nullopt);

}  // namespace quorvel::server
