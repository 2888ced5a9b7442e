#include "engine/graphics/texture.hpp"

#include <algorithm>
#include <utility>

#include "shared/foundation/core/assert.hpp"

namespace quorvel::engine {

Texture::Texture(Bitmap pixels, TextureOptions options) : _options(options) {
    SetPixels(std::move(pixels));
}

Texture::Texture(Vector2Int size) : _size(size), _options{.Filter = TextureFilter::Bilinear} {
    Assert::Fatal(size.x > 0 && size.y > 0, "A texture cannot be empty");
}

void Texture::SetPixels(Bitmap pixels) {
    Assert::Fatal(!pixels.Pixels().empty(), "A texture cannot be empty");
    _pixels = std::move(pixels);
    _size = _pixels.Size();
    _changedRows = {0, _size.y};
    MarkChanged();
}

void Texture::Write(const Bitmap& pixels, Vector2Int position) {
    Assert::Fatal(!IsRenderTarget(), "A render target cannot be written to");
    _pixels.Paste(pixels, position);

    const Rows written{std::clamp(position.y, 0, _size.y), std::clamp(position.y + pixels.Height(), 0, _size.y)};
    _changedRows = _changedRows.First == _changedRows.End
                       ? written
                       : Rows{std::min(_changedRows.First, written.First), std::max(_changedRows.End, written.End)};
    MarkChanged();
}

Texture::Rows Texture::TakeChangedRows() const {
    return std::exchange(_changedRows, {});
}

Vector2 Sprite::Size() const {
    return Source ? Vector2(Source->Size()) * glm::abs(Region.Size()) / PixelsPerUnit : Vector2(0);
}

}  // namespace quorvel::engine
