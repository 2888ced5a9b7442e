#include "engine/text/glyph_atlas.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/graphics/draw_list.hpp"
#include "shared/foundation/core/run_state.hpp"

namespace quorvel::engine {
namespace {

constexpr int kPageSize = 1024;
constexpr int kMaxPages = 8;
/// Up to this size glyphs are drawn pixel for pixel; larger ones are scaled from a few sizes.
constexpr float kLargestExactSize = 64;
constexpr float kLargestSize = 320;

/// Where a glyph's picture went on a page, so that the page can be drawn again.
struct GlyphOnPage {
    GlyphID Glyph;
    float PixelsPerEm = 0;
    float Shift = 0;
    Vector2Int Corner{0, 0};
};

Bitmap DrawPage(const std::vector<GlyphOnPage>& placed) {
    Bitmap page{Vector2Int(kPageSize)};
    for (const GlyphOnPage& glyph : placed) {
        page.Paste(RasterizeGlyph(glyph.Glyph, glyph.PixelsPerEm, glyph.Shift).Pixels, glyph.Corner);
    }
    return page;
}

/// Packs glyphs in rows. When its pages are used up it starts afresh; whoever still draws from one keeps it alive.
/// Only the graphics device holds a page's pixels, which are drawn again should anything else need them.
class GlyphAtlas {
public:
    const AtlasGlyph& Find(GlyphID glyph, float pixelsPerEm, int quarterPixelShift) {
        const auto quarterPixels = static_cast<std::uint64_t>(std::clamp(pixelsPerEm, 1.f, kLargestSize) * 4 + 0.5f);
        const std::uint64_t key =
            std::uint64_t{glyph.Face} << 48 | std::uint64_t{glyph.Index} << 16 | quarterPixels << 2 | quarterPixelShift;
        if (const auto known = _glyphs.find(key); known != _glyphs.end()) {
            return known->second;
        }
        AtlasGlyph added = Add({glyph, quarterPixels / 4.f, quarterPixelShift / 4.f});
        return _glyphs[key] = std::move(added);
    }

private:
    AtlasGlyph Add(GlyphOnPage placed) {
        const GlyphPicture picture = RasterizeGlyph(placed.Glyph, placed.PixelsPerEm, placed.Shift);
        const Vector2Int size = picture.Pixels.Size();
        if (picture.Pixels.Pixels().empty() || std::max(size.x, size.y) + 2 > kPageSize) {
            return {};
        }
        const Vector2Int corner = Reserve(size + 1);
        placed.Corner = corner;
        _placed->push_back(placed);
        // Each glyph takes space of its own, which no glyph drawn before reads.
        _page->Write(picture.Pixels, corner, true);
        return {_page, Rect::FromMinMax(Vector2(corner) / float{kPageSize}, Vector2(corner + size) / float{kPageSize}),
                Rect::FromMinMax(picture.Offset, picture.Offset + size), picture.HasColors};
    }

    Vector2Int Reserve(Vector2Int size) {
        if (_next.x + size.x > kPageSize) {
            _next = {1, _next.y + std::exchange(_rowHeight, 0)};
        }
        if (!_page || _next.y + size.y > kPageSize) {
            StartPage();
        }
        _rowHeight = std::max(_rowHeight, size.y);
        return std::exchange(_next, _next + Vector2Int(size.x, 0));
    }

    void StartPage() {
        if (++_pageCount > kMaxPages) {
            _glyphs.clear();
            _pageCount = 1;
        }
        _placed = std::make_shared<std::vector<GlyphOnPage>>();
        _page = Texture::Assembled([placed = _placed] { return DrawPage(*placed); },
                                   TextureOptions{TextureFilter::Bilinear});
        _next = {1, 1};
        _rowHeight = 0;
    }

    std::unordered_map<std::uint64_t, AtlasGlyph> _glyphs;
    std::shared_ptr<Texture> _page;
    std::shared_ptr<std::vector<GlyphOnPage>> _placed;
    Vector2Int _next{1, 1};
    int _rowHeight = 0;
    int _pageCount = 0;
};

void DrawPicture(DrawList& list, const AtlasGlyph& glyph, Vector2 origin, float unitsPerPixel, Color32 tint) {
    const Rect rect =
        Rect::FromMinMax(origin + glyph.Bounds.Min() * unitsPerPixel, origin + glyph.Bounds.Max() * unitsPerPixel);
    list.DrawQuad(rect, glyph.Page, glyph.Region, glyph.HasColors ? Color32{255, 255, 255, tint.A} : tint);
}

}  // namespace

const AtlasGlyph& FindGlyph(GlyphID glyph, float pixelsPerEm, int quarterPixelShift) {
    return RunState<GlyphAtlas>().Find(glyph, pixelsPerEm, quarterPixelShift);
}

void DrawGlyph(DrawList& list, GlyphID glyph, Vector2 origin, float size, Color32 tint) {
    if (!list.IsVisible(Rect::FromCenter(origin, Vector2(size * 4)))) {
        return;
    }
    const Affine2& transform = list.Transform();
    const float scale = std::max(glm::length(transform.XAxis), glm::length(transform.YAxis));
    const float pixels = size * scale;

    if (transform.IsUpright() && std::abs(transform.XAxis.x - transform.YAxis.y) < 1e-4f &&
        pixels <= kLargestExactSize) {
        // The baseline goes on a whole pixel; along it, a quarter of one keeps the spacing even.
        const Vector2 exact = transform.Apply(origin) + Vector2(0.125f, 0.5f);
        const Vector2 whole = glm::floor(exact);
        const int shift = std::min(3, static_cast<int>((exact.x - whole.x) * 4));
        DrawPicture(list, FindGlyph(glyph, std::round(pixels * 2) / 2, shift), (whole - transform.Origin) / scale,
                    1 / scale, tint);
    } else {
        const float stepped =
            std::clamp(std::round(std::exp2(std::ceil(std::log2(pixels) * 4) / 4)), 1.f, kLargestSize);
        DrawPicture(list, FindGlyph(glyph, stepped), origin, size / stepped, tint);
    }
}

}  // namespace quorvel::engine
