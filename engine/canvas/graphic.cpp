/*
 * Turns the state of panels, images, icons and meshes into draw list calls. Setters store the new
 * state and ask for a redraw or a new layout, and `Paint` only reads it. The main colour is kept
 * by `Graphic`, so a panel takes its fill from there.
 */
#include "engine/canvas/graphic.hpp"

#include <algorithm>

#include "engine/text/icons.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel::engine {
namespace {

/// The largest size of the given shape that fits in `room`.
Vector2 Contained(Vector2 shape, Vector2 room) {
    // The tighter axis decides: a 200 by 100 shape in a 100 by 100 room scales by min(0.5, 1) to
    // 100 by 50. Neither side of the shape may be zero.
    return shape * std::min(room.x / shape.x, room.y / shape.y);
}

}  // namespace

PanelStyle Panel::Style() const {
    PanelStyle style = _style;
    // `SetColor` does not touch the stored style, so the fill in there may be out of date.
    style.Fill = GetColor();
    return style;
}

void Panel::SetStyle(const PanelStyle& style) {
    ChangeLook(_style, style);
    SetColor(style.Fill);
}

void Panel::SetBorder(float width, const Color& color) {
    ChangeLook(_style.BorderWidth, width);
    ChangeLook(_style.BorderColor, color);
}

void Image::SetTexture(std::shared_ptr<const Texture> texture, const Rect& region) {
    SetSprite({.Source = std::move(texture), .Region = region});
}

std::optional<SizeRequest> Image::Measure(Axis axis) const {
    const Vector2 natural = _sprite.Size();
    if (_fit == ImageFit::Sliced || !(natural.x > 0)) {
        return std::nullopt;
    }
    // The height follows from the width, which must be settled first: 200 by 100 at width 50 asks
    // for 100 * 0.25 = 25. The cap at 1 stops a wider rectangle from asking for more than the
    // natural height.
    if (axis == kVertical && _fit == ImageFit::Contain) {
        return SizeRequest{.Preferred = natural.y * std::min(1.f, RectTransform().Width() / natural.x)};
    }
    return SizeRequest{.Preferred = natural[axis]};
}

void Image::Paint(DrawList& list) const {
    Rect bounds = Bounds();
    const Vector2 natural = _sprite.Size();
    if (bounds.IsEmpty() || !(natural.x > 0 && natural.y > 0)) {
        list.DrawPanel(bounds, {.Fill = _placeholder.value_or(GetColor()), .Radius = _radius});
        return;
    }
    if (_fit == ImageFit::Sliced) {
        list.DrawSliced(bounds, _sprite, GetColor());
        return;
    }
    engine::Sprite shown = _sprite;
    if (_fit == ImageFit::Contain) {
        bounds = Rect::FromCenter(bounds.Center(), Contained(natural, bounds.Size()));
    } else if (_fit == ImageFit::Cover) {
        // The rectangle's shape is fitted into the picture here, not the reverse. A 200 by 100
        // picture in a square gives a share of (0.5, 1), so the middle half of the region's width
        // is drawn.
        const Vector2 share = Contained(bounds.Size(), natural) / natural;
        shown.Region = Rect::FromCenter(shown.Region.Center(), shown.Region.Size() * share);
    }
    list.DrawImage(bounds, shown, GetColor(), _radius);
}

Icon::Icon(std::string name, float size, const Color& color) : Graphic(color), _size(size) {
    SetName(std::move(name));
}

void Icon::SetName(std::string name) {
    Assert::Fatal(name.empty() || IsIconName(name), "There is no icon named {}", name);
    ChangeLook(_name, std::move(name));
}

void Icon::Paint(DrawList& list) const {
    if (!_name.empty()) {
        DrawIcon(list, _name, Bounds(), GetColor());
    }
}

void MeshGraphic::SetMesh(std::vector<UIVertex> vertices, std::vector<std::uint32_t> indices,
                          std::shared_ptr<const Texture> texture) {
    _vertices = std::move(vertices);
    _indices = std::move(indices);
    _texture = std::move(texture);
    // Plain assignment reports no change, so every call asks for a redraw.
    RequestRedraw();
}

}  // namespace quorvel::engine
