#include "engine/graphics/bitmap.hpp"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <string_view>

#include "engine/qt/application.hpp"
#include "engine/qt/images.hpp"
#include "shared/foundation/codecs/jpeg_scans.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel::engine {
namespace {

std::vector<std::uint8_t> Encode(const Bitmap& bitmap, const char* format, int quality) {
    QBuffer buffer;
    Assert::Fatal(qt::ToQt(bitmap).save(&buffer, format, quality), "Could not encode a picture as {}", format);
    return {buffer.data().begin(), buffer.data().end()};
}

}  // namespace

std::optional<Bitmap> Bitmap::Decode(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
    const char* format = qt::TrustedImageFormat(data);
    if (!format) {
        return std::nullopt;
    }
    // Each scan of a progressive JPEG is decoded over the whole picture: many small ones decode for long.
    if (std::string_view(format) == "jpeg" && CountJpegScans(bytes, limits.MaxScans) > limits.MaxScans) {
        return std::nullopt;
    }
    QBuffer buffer(&data);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(true);
    if (!limits.Allow({reader.size().width(), reader.size().height()})) {
        return std::nullopt;
    }
    const QImage image = reader.read();
    return limits.Allow({image.width(), image.height()}) ? std::optional(qt::ToBitmap(image)) : std::nullopt;
}

std::optional<Bitmap> Bitmap::FromSvg(std::string_view svg, float scale) {
    // Text in a drawing needs the fonts.
    qt::EnsureStarted();
    QSvgRenderer renderer(QByteArray(svg.data(), std::ssize(svg)));
    const Vector2 natural(renderer.defaultSize().width(), renderer.defaultSize().height());
    const Vector2Int size = glm::round(glm::clamp(natural * scale, 0.f, 1e6f));
    if (!renderer.isValid() || !ImageLimits().Allow(size)) {
        return std::nullopt;
    }
    QImage image(size.x, size.y, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return qt::ToBitmap(image);
}

std::vector<std::uint8_t> Bitmap::EncodePng() const {
    // For PNG the number trades size for speed; this is a light compression.
    return Encode(*this, "png", 70);
}

std::vector<std::uint8_t> Bitmap::EncodeJpeg(int quality) const {
    return Encode(*this, "jpeg", quality);
}

Bitmap Bitmap::Scaled(Vector2Int size) const {
    return qt::ToBitmap(qt::ToQt(*this).scaled(size.x, size.y, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

}  // namespace quorvel::engine
