/*
 * Holds a texture's pixels in main memory and notes what the renderer has yet to fetch, as one
 * span of changed rows or as separate pieces. A texture with a draw function may let its pixels
 * go; an empty bitmap marks that state, and `Pixels` fills it again on demand. Changes to the
 * picture take a new revision, which the picture revision follows unless a write went into unused
 * space.
 */
#include "engine/graphics/texture.hpp"

#include <algorithm>
#include <utility>

#include "shared/foundation/core/assert.hpp"

namespace quorvel::engine {

Texture::Texture(Bitmap pixels, TextureOptions options) : _options(options) {
    SetPixels(std::move(pixels));
}

Texture::Texture(Vector2Int size) : _size(size), _options{.Filter = TextureFilter::Bilinear}, _renderTarget(true) {
    Assert::Fatal(size.x > 0 && size.y > 0, "A texture cannot be empty");
}

std::shared_ptr<Texture> Texture::Layered(std::span<const Bitmap> layers, TextureOptions options) {
    Assert::Fatal(!layers.empty() && !layers.front().Pixels().empty(), "A texture cannot be empty");
    const Vector2Int size = layers.front().Size();
    // Three layers of 64 by 32 make a bitmap of 64 by 96, with the last pasted at row 64.
    Bitmap stacked({size.x, size.y * static_cast<int>(layers.size())});
    for (std::size_t layer = 0; layer < layers.size(); ++layer) {
        Assert::Fatal(layers[layer].Size() == size, "Layer {} is {} by {}, not {} by {} as the first", layer,
                      layers[layer].Width(), layers[layer].Height(), size.x, size.y);
        stacked.Paste(layers[layer], {0, size.y * static_cast<int>(layer)});
    }
    auto texture = std::make_shared<Texture>(std::move(stacked), options);
    // Set after construction, since `SetPixels` refuses a layered texture. The constructor took
    // the height of the whole stack as the size, so that is put back to one layer's, while the
    // changed rows still span the stack.
    texture->_layers = static_cast<int>(layers.size());
    texture->_size = size;
    return texture;
}

std::shared_ptr<Texture> Texture::Redrawable(std::function<Bitmap()> draw, TextureOptions options) {
    // Draws once right away to learn the size. The function is stored afterwards because
    // `SetPixels`, which the constructor calls, clears it.
    auto texture = std::make_shared<Texture>(draw(), options);
    texture->_redraw = std::move(draw);
    return texture;
}

std::shared_ptr<Texture> Texture::Assembled(std::function<Bitmap()> draw, TextureOptions options) {
    Assert::Fatal(options.Filter != TextureFilter::Mipmapped, "An assembled texture has no smaller levels");
    auto texture = Redrawable(std::move(draw), options);
    texture->_assembled = true;
    return texture;
}

const Bitmap& Texture::Pixels() const {
    if (_redraw && _pixels.Pixels().empty()) {
        _pixels = _redraw();
        Assert::Fatal(_pixels.Size() == _size, "A redrawn texture came out {} by {}, not {} by {}", _pixels.Width(),
                      _pixels.Height(), _size.x, _size.y);
    }
    return _pixels;
}

void Texture::ReleasePixels() const {
    // Without a draw function these pixels could not be made again, so they stay.
    if (_redraw) {
        _pixels = Bitmap();
    }
}

void Texture::Redraw() {
    Assert::Fatal(IsRedrawable(), "Only a redrawable texture can be drawn again");
    // Nothing is drawn here: the emptied bitmap makes the next call of `Pixels` draw, and the
    // result must have the same size as before.
    _pixels = Bitmap();
    _changedRows = {0, _size.y};
    _pictureRevision = MarkChanged();
}

void Texture::SetPixels(Bitmap pixels) {
    Assert::Fatal(!pixels.Pixels().empty(), "A texture cannot be empty");
    Assert::Fatal(!IsLayered(), "The layers of a texture are set when it is made");
    Assert::Fatal(!_renderTarget, "A render target has no pixels to set");
    // The old function would bring back the old picture once the pixels were let go.
    _redraw = nullptr;
    _pixels = std::move(pixels);
    _size = _pixels.Size();
    _changedRows = {0, _size.y};
    _pictureRevision = MarkChanged();
}

void Texture::Write(const Bitmap& pixels, Vector2Int position, bool intoUnusedSpace) {
    Assert::Fatal(!IsRenderTarget(), "A render target cannot be written to");
    Assert::Fatal(!IsLayered(), "The layers of a texture are set when it is made");
    if (_assembled && _pixels.Pixels().empty()) {
        Assert::Fatal(position.x >= 0 && position.y >= 0 && position.x + pixels.Width() <= _size.x &&
                          position.y + pixels.Height() <= _size.y,
                      "A piece of {} by {} at {}, {} is outside the texture", pixels.Width(), pixels.Height(),
                      position.x, position.y);
        _pieces.push_back({pixels, position});
    } else {
        // Called for its effect: pixels that were let go must be back before the paste, and before
        // the function that draws them is dropped.
        Pixels();
        if (!_assembled) {
            _redraw = nullptr;
        }
        _pixels.Paste(pixels, position);
        // Ten rows written at -4 touch rows 0 to 6.
        const Rows written{std::clamp(position.y, 0, _size.y), std::clamp(position.y + pixels.Height(), 0, _size.y)};
        // An empty span is replaced, not merged, or its zeros would stretch the result up to row
        // 0. Rows 10 to 20 and then 40 to 50 become 10 to 50.
        _changedRows = _changedRows.First == _changedRows.End
                           ? written
                           : Rows{std::min(_changedRows.First, written.First), std::max(_changedRows.End, written.End)};
    }
    const std::uint64_t revision = MarkChanged();
    if (!intoUnusedSpace) {
        _pictureRevision = revision;
    }
}

Texture::Rows Texture::TakeChangedRows() const {
    return std::exchange(_changedRows, {});
}

std::vector<Texture::Piece> Texture::TakePieces() const {
    return std::exchange(_pieces, {});
}

Vector2 Sprite::Size() const {
    // The region is in fractions of the texture, and may run backwards, hence `abs`. Half the
    // width of a 200 by 100 texture at 2 pixels per unit is 50 by 50.
    return Source ? Vector2(Source->Size()) * glm::abs(Region.Size()) / PixelsPerUnit : Vector2(0);
}

}  // namespace quorvel::engine
