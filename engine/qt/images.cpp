#include "engine/qt/images.hpp"

#include <cstring>

namespace quorvel::engine {

const char* qt::TrustedImageFormat(const QByteArray& bytes) {
    if (bytes.startsWith("\x89PNG")) {
        return "png";
    }
    if (bytes.startsWith("\xff\xd8")) {
        return "jpeg";
    }
    return bytes.startsWith("GIF8") ? "gif" : nullptr;
}

QImage qt::ToQt(const Bitmap& bitmap) {
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGBA8888);
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(image.scanLine(image.height() - 1 - y), &bitmap.Pixels()[std::size_t(y) * image.width()],
                    image.bytesPerLine());
    }
    return image;
}

Bitmap qt::ToBitmap(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    Bitmap bitmap({rgba.width(), rgba.height()});
    for (int y = 0; y < rgba.height(); ++y) {
        std::memcpy(&bitmap.At(0, y), rgba.scanLine(rgba.height() - 1 - y), rgba.width() * sizeof(Color32));
    }
    return bitmap;
}

}  // namespace quorvel::engine
