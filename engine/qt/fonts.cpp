#include "engine/qt/fonts.hpp"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/qt/images.hpp"
#include "engine/text/shaper.hpp"

namespace quorvel::engine {
namespace {

struct Fonts {
    std::map<std::tuple<FontFamily, FontWeight, bool, int>, QFont> ByStyle;
    std::vector<QRawFont> Faces;
    /// Every font engine met so far; one face has an engine for each size.
    std::vector<std::pair<QRawFont, std::uint32_t>> Engines;
};

/// Never destroyed, like the application they belong to.
Fonts& Known() {
    static auto* fonts = new Fonts;
    return *fonts;
}

QStringList FamilyNames(FontFamily family) {
    switch (family) {
        case FontFamily::Monospace: return {"DejaVu Sans Mono", "Noto Color Emoji"};
        case FontFamily::Icons: return {"Material Icons"};
        case FontFamily::Sans: break;
    }
    return {"Inter", "Noto Color Emoji", "Noto Sans"};
}

/// Blending in sRGB makes light text on a dark ground look thin; lifting the partly covered pixels gives it back.
std::uint8_t Thickened(std::uint8_t coverage) {
    static const auto table = [] {
        std::array<std::uint8_t, 256> result;
        for (int i = 0; i < 256; ++i) {
            result[i] = std::lround(255 * std::pow(i / 255.0, 0.8));
        }
        return result;
    }();
    return table[coverage];
}

QImage BlankImage(const QRect& bounds) {
    QImage image(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

Vector2Int BottomLeftOf(const QRect& bounds) {
    return {bounds.x(), -bounds.y() - bounds.height()};
}

GlyphPicture FillOutline(const QPainterPath& outline) {
    const QRect bounds = outline.boundingRect().toAlignedRect();
    QImage image = BlankImage(bounds);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-bounds.topLeft());
    painter.fillPath(outline, Qt::white);
    painter.end();

    GlyphPicture picture{qt::ToBitmap(image), BottomLeftOf(bounds)};
    for (Color32& pixel : picture.Pixels.Pixels()) {
        pixel = {255, 255, 255, Thickened(pixel.A)};
    }
    return picture;
}

GlyphPicture PaintColorGlyph(QRawFont font, std::uint32_t index, float pixelsPerEm) {
    font.setPixelSize(pixelsPerEm);
    const QRect bounds = font.boundingRect(index).toAlignedRect().adjusted(-1, -1, 1, 1);
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes({index});
    run.setPositions({QPointF()});

    QImage image = BlankImage(bounds);
    QPainter painter(&image);
    painter.drawGlyphRun(-bounds.topLeft(), run);
    painter.end();
    return {qt::ToBitmap(image), BottomLeftOf(bounds), true};
}

}  // namespace

QFont qt::FontFor(const SpanStyle& style, int pixelSize) {
    const auto [entry, isNew] = Known().ByStyle.try_emplace({style.Family, style.Weight, style.Italic, pixelSize});
    QFont& font = entry->second;
    if (isNew) {
        font.setFamilies(FamilyNames(style.Family));
        font.setPixelSize(pixelSize);
        font.setWeight(static_cast<QFont::Weight>(style.Weight));
        font.setItalic(style.Italic);
        font.setHintingPreference(QFont::PreferNoHinting);
    }
    return font;
}

std::uint32_t qt::FaceOf(const QRawFont& font) {
    auto& [byStyle, faces, engines] = Known();
    if (const auto known = std::ranges::find_if(engines, [&](const auto& engine) { return engine.first == font; });
        known != engines.end()) {
        return known->second;
    }
    const auto sameFace = std::ranges::find_if(faces, [&](const QRawFont& face) {
        return face.familyName() == font.familyName() && face.weight() == font.weight() && face.style() == font.style();
    });
    const auto face = static_cast<std::uint32_t>(sameFace - faces.begin());
    if (sameFace == faces.end()) {
        faces.push_back(font);
    }
    engines.emplace_back(font, face);
    return face;
}

GlyphPicture RasterizeGlyph(GlyphID glyph, float pixelsPerEm, float shift) {
    const QRawFont& font = Known().Faces.at(glyph.Face);
    if (font.familyName().contains("Color Emoji")) {
        return PaintColorGlyph(font, glyph.Index, pixelsPerEm);
    }
    const qreal scale = pixelsPerEm / font.pixelSize();
    QPainterPath outline = QTransform(scale, 0, 0, scale, shift, 0).map(font.pathForGlyph(glyph.Index));
    outline.setFillRule(Qt::WindingFill);
    return outline.boundingRect().isEmpty() ? GlyphPicture() : FillOutline(outline);
}

}  // namespace quorvel::engine
