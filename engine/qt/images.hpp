#pragma once

#include <QImage>

#include "engine/graphics/bitmap.hpp"

namespace quorvel::engine::qt {

/// "png", "jpeg" or "gif" by the bytes' signature, or null. Only these decoders ever see bytes from outside, whatever
/// plug-ins are installed.
const char* TrustedImageFormat(const QByteArray& bytes);

/// Both turn the rows over, since Qt's y points down.
QImage ToQt(const Bitmap& bitmap);
Bitmap ToBitmap(const QImage& image);

}  // namespace quorvel::engine::qt
