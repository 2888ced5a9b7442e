#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/graphics/bitmap.hpp"
#include "engine/graphics/resource.hpp"
#include "engine/math/rect.hpp"

namespace quorvel::engine {

enum class TextureFilter { Point, Bilinear, Mipmapped };
enum class TextureWrap { Clamp, Repeat };
/// What the graphics device keeps of each pixel. `RedGreen` keeps red and green alone, in half the memory: a shader
/// reads blue as 0 and alpha as 1, so it suits pictures whose blue and alpha carry nothing for it.
enum class TextureChannels { Rgba, RedGreen };

struct TextureOptions {
    TextureFilter Filter = TextureFilter::Mipmapped;
    TextureWrap Wrap = TextureWrap::Clamp;
    /// The channels are numbers for a shader of your own, not a colour, so alpha is not multiplied into them.
    bool HoldsData = false;
    /// Not for layered textures or render targets.
    TextureChannels Channels = TextureChannels::Rgba;
};

/// A picture that can be drawn, written to, or rendered into by a camera. Held by `std::shared_ptr`.
class Texture : public GraphicsResource {
public:
    explicit Texture(Bitmap pixels, TextureOptions options = {});
    /// A render target: its pixels exist only on the graphics device.
    explicit Texture(Vector2Int size);

    /// Pictures of one size, which a world shader reads as one `sampler2DArray` and picks among per pixel with a
    /// single lookup. A software renderer works out every branch of a shader for every pixel, so choosing between
    /// separate textures there costs a lookup in each of them.
    static std::shared_ptr<Texture> Layered(std::span<const Bitmap> layers, TextureOptions options = {});
    /// A redrawable texture of an encoded picture (PNG, JPEG or GIF), sized from its header and decoded only when it
    /// is first drawn or read, so that pictures made for a list and never scrolled into view cost only their encoded
    /// bytes. Null when the bytes are no picture within `limits`; one that turns out damaged draws transparent.
    static std::shared_ptr<Texture> Decoded(std::vector<std::uint8_t> bytes, TextureOptions options = {},
                                            const ImageLimits& limits = {});
    /// A picture that `draw` makes again whenever it is needed: its pixels are let go once they are on the graphics
    /// device, so that a large picture that never changes is held once rather than twice.
    static std::shared_ptr<Texture> Redrawable(std::function<Bitmap()> draw, TextureOptions options = {});
    /// A picture put together by `Write`, such as an atlas of glyphs, that only the graphics device holds once its
    /// first picture is there: each later write is sent as it stands. `draw` makes the whole picture again, with every
    /// write so far, should another window or a reader of its pixels need it. Not mipmapped, since the smaller levels
    /// would need the whole picture.
    static std::shared_ptr<Texture> Assembled(std::function<Bitmap()> draw, TextureOptions options = {});

    /// The size of one layer.
    Vector2Int Size() const { return _size; }
    int Width() const { return _size.x; }
    int Height() const { return _size.y; }
    const TextureOptions& Options() const { return _options; }
    bool IsRenderTarget() const { return _renderTarget; }
    /// Whether it was made by `Layered`, even of one layer.
    bool IsLayered() const { return _layers > 0; }
    int LayerCount() const { return std::max(_layers, 1); }
    /// The layers one above the other, the first at the top. A redrawable texture draws them again if it has let
    /// them go.
    const Bitmap& Pixels() const;
    bool IsRedrawable() const { return static_cast<bool>(_redraw); }
    /// Whether it was made by `Assembled`.
    bool IsAssembled() const { return _assembled; }
    /// For the renderer, once the whole picture is on the device: lets a redrawable texture's pixels go.
    void ReleasePixels() const;
    /// For a redrawable texture whose drawing has changed: the picture is drawn again and sent to the device whole.
    void Redraw();

    /// Replaces the picture, whatever its size.
    void SetPixels(Bitmap pixels);
    /// Overwrites a part; only the rows touched are uploaded again. `intoUnusedSpace` says that nothing drawn from
    /// the texture so far reads that part, as when an atlas adds a picture: all that was drawn from it looks the same.
    void Write(const Bitmap& pixels, Vector2Int position, bool intoUnusedSpace = false);
    /// For the renderer, after it has drawn into this texture.
    void MarkRendered() { _pictureRevision = MarkChanged(); }
    /// Like `Revision`, but kept by a write into unused space: it changes only when what was drawn from the
    /// texture may look different.
    std::uint64_t PictureRevision() const { return _pictureRevision; }

    struct Rows {
        int First = 0;
        int End = 0;
    };
    /// For the renderer: the rows written since it last asked.
    Rows TakeChangedRows() const;

    struct Piece {
        Bitmap Pixels;
        Vector2Int Position{0, 0};
    };
    /// For the renderer: what was written to an assembled texture while its pixels were let go, to be sent as it
    /// stands.
    std::vector<Piece> TakePieces() const;

private:
    struct Undrawn {};
    Texture(Undrawn, Vector2Int size, std::function<Bitmap()> draw, TextureOptions options);

    Vector2Int _size;
    mutable Bitmap _pixels;
    TextureOptions _options;
    std::function<Bitmap()> _redraw;
    bool _renderTarget = false;
    bool _assembled = false;
    mutable std::vector<Piece> _pieces;
    int _layers = 0;
    mutable Rows _changedRows;
    std::uint64_t _pictureRevision = Revision();
};

/// A part of a texture to show in the interface.
struct Sprite {
    std::shared_ptr<const Texture> Source;
    Rect Region = kWholeTexture;
    /// The edges, in units, that keep their size when the sprite is drawn sliced.
    Insets Border;
    /// 2 for art drawn at twice the size it is shown at.
    float PixelsPerUnit = 1;

    /// Its natural size in units; zero without a texture.
    Vector2 Size() const;
    explicit operator bool() const { return Source != nullptr; }
    bool operator==(const Sprite&) const = default;
};

}  // namespace quorvel::engine
