#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/graphics/draw_list.hpp"
#include "engine/scene/ui_component.hpp"

namespace quorvel::engine {

/// Something that fills its object's rectangle in one main colour. For a drawing of your own, such as a chart or a
/// mesh, derive from it, override `Paint` and call `RequestRedraw` when the drawing changes.
class Graphic : public UiComponent {
public:
    const Color& GetColor() const { return _color; }
    void SetColor(const Color& color) { ChangeLook(_color, color); }

    /// Whether it stops the pointer. Panels do by default, nothing else does.
    bool IsRaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool target) { ChangeLook(_raycastTarget, target); }

    bool IsHit(Vector2) const override { return _raycastTarget; }

protected:
    explicit Graphic(const Color& color = kWhite, bool raycastTarget = false)
        : _color(color), _raycastTarget(raycastTarget) {}

    Rect Bounds() const { return RectTransform().LocalRect(); }

private:
    Color _color;
    bool _raycastTarget;
};

/// A rectangle with rounded corners, a border and a shadow. Its colour is the fill.
class Panel final : public Graphic {
public:
    explicit Panel(const PanelStyle& style = {.Fill = kWhite}) : Graphic(style.Fill, true), _style(style) {}

    PanelStyle Style() const;
    void SetStyle(const PanelStyle& style);
    void SetRadius(const Corners& radius) { ChangeLook(_style.Radius, radius); }
    void SetBorder(float width, const Color& color);

    void Paint(DrawList& list) const override { list.DrawPanel(Bounds(), Style()); }

private:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Panel>(*this); }

    PanelStyle _style;
};

enum class ImageFit {
    Stretch,
    /// As large as fits, keeping its shape.
    Contain,
    /// Fills the rectangle, keeping its shape and losing what sticks out.
    Cover,
    /// The sprite's border keeps its size.
    Sliced,
};

/// A texture or a region of one, tinted by the colour. Without a sprite it is a plain rectangle of that colour.
class Image final : public Graphic {
public:
    explicit Image(engine::Sprite sprite = {}, ImageFit fit = ImageFit::Stretch)
        : _sprite(std::move(sprite)), _fit(fit) {}

    const engine::Sprite& Sprite() const { return _sprite; }
    void SetSprite(engine::Sprite sprite) { ChangeLayout(_sprite, std::move(sprite)); }
    void SetTexture(std::shared_ptr<const Texture> texture, const Rect& region = kWholeTexture);
    void SetFit(ImageFit fit) { ChangeLayout(_fit, fit); }
    void SetRadius(const Corners& radius) { ChangeLook(_radius, radius); }
    /// Drawn instead of the plain rectangle while there is no sprite, as when a picture is still on its way.
    void SetPlaceholder(std::optional<Color> color) { ChangeLook(_placeholder, color); }
    bool HasPlaceholder() const { return _placeholder.has_value(); }

    std::optional<SizeRequest> Measure(Axis axis) const override;
    void Paint(DrawList& list) const override;

private:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Image>(*this); }

    engine::Sprite _sprite;
    ImageFit _fit;
    Corners _radius;
    std::optional<Color> _placeholder;
};

/// A glyph of the Material icon font, by its name. An empty name draws nothing, an unknown one throws.
class Icon final : public Graphic {
public:
    explicit Icon(std::string name = {}, float size = 20, const Color& color = kWhite);

    const std::string& Name() const { return _name; }
    void SetName(std::string name);
    void SetSize(float size) { ChangeLayout(_size, size); }

    std::optional<SizeRequest> Measure(Axis) const override { return SizeRequest{_size, _size, 0, _size}; }
    void Paint(DrawList& list) const override;

private:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Icon>(*this); }

    std::string _name;
    float _size;
};

/// Triangles given in the object's local coordinates, tinted by the colour.
class MeshGraphic final : public Graphic {
public:
    void SetMesh(std::vector<UIVertex> vertices, std::vector<std::uint32_t> indices,
                 std::shared_ptr<const Texture> texture = nullptr);

    void Paint(DrawList& list) const override { list.DrawMesh(_vertices, _indices, _texture, GetColor()); }

private:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<MeshGraphic>(*this); }

    std::vector<UIVertex> _vertices;
    std::vector<std::uint32_t> _indices;
    std::shared_ptr<const Texture> _texture;
};

}  // namespace quorvel::engine
