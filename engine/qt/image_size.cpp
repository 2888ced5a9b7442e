#include "engine/graphics/image_size.hpp"

#include <QBuffer>
#include <QImageReader>

#include "engine/qt/images.hpp"

namespace quorvel::engine {

std::optional<Vector2Int> EncodedImageSize(std::span<const std::uint8_t> bytes) {
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
    const char* format = qt::TrustedImageFormat(data);
    if (!format) {
        return std::nullopt;
    }
    QBuffer buffer(&data);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    return size.isValid() ? std::optional(Vector2Int(size.width(), size.height())) : std::nullopt;
}

}  // namespace quorvel::engine
