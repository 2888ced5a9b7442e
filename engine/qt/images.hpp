#pragma once

#include <QImage>

#include "engine/graphics/bitmap.hpp"

namespace quorvel::engine::qt {

/// Both turn the rows over, since Qt's y points down.
QImage ToQt(const Bitmap& bitmap);
Bitmap ToBitmap(const QImage& image);

}  // namespace quorvel::engine::qt
