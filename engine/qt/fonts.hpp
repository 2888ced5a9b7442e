#pragma once

#include <QFont>
#include <cstdint>

#include "engine/text/rich_text.hpp"

class QRawFont;

namespace quorvel::engine::qt {

/// Text is shaped at about this many pixels to the em and scaled, so that every size shares the same few font
/// engines and nothing depends on hinting.
inline constexpr int kShapingSize = 48;

QFont FontFor(const SpanStyle& style, int pixelSize);

/// The number by which RasterizeGlyph knows the font's file.
std::uint32_t FaceOf(const QRawFont& font);

}  // namespace quorvel::engine::qt
