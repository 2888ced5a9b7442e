#include "engine/graphics/bitmap.hpp"

#include <algorithm>
#include <fstream>

#include "shared/foundation/core/assert.hpp"

namespace quorvel::engine {

bool ImageLimits::Allow(Vector2Int size) const {
    return size.x > 0 && size.y > 0 && std::max(size.x, size.y) <= MaxSide &&
           std::int64_t{size.x} * size.y <= MaxPixels;
}

Bitmap::Bitmap(Vector2Int size, Color32 fill) : _size(size) {
    Assert::Fatal(size.x >= 0 && size.y >= 0, "A bitmap cannot be {} by {}", size.x, size.y);
    _pixels.assign(static_cast<std::size_t>(size.x) * size.y, fill);
}

void Bitmap::SavePng(const std::filesystem::path& path) const {
    const std::vector<std::uint8_t> png = EncodePng();
    std::ofstream file(path, std::ios::binary);
    if (!file.write(reinterpret_cast<const char*>(png.data()), std::ssize(png)).flush()) {
        throw std::runtime_error("Could not write " + path.string());
    }
}

Color32& Bitmap::At(int x, int y) {
    return _pixels[IndexOf(x, y)];
}

Color32 Bitmap::At(int x, int y) const {
    return _pixels[IndexOf(x, y)];
}

void Bitmap::Paste(const Bitmap& source, Vector2Int position) {
    const Vector2Int first = glm::max(position, 0);
    const Vector2Int end = glm::min(position + source._size, _size);
    for (int y = first.y; y < end.y && first.x < end.x; ++y) {
        std::copy_n(&source._pixels[source.IndexOf(first.x - position.x, y - position.y)], end.x - first.x,
                    &At(first.x, y));
    }
}

std::size_t Bitmap::IndexOf(int x, int y) const {
    Assert::Fatal(x >= 0 && y >= 0 && x < _size.x && y < _size.y, "No pixel at {}, {}", x, y);
    return static_cast<std::size_t>(y) * _size.x + x;
}

}  // namespace quorvel::engine
