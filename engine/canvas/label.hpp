#pragma once

#include <optional>
#include <string>

#include "engine/canvas/graphic.hpp"
#include "engine/text/text_layout.hpp"

namespace quorvel::engine {

/// Text, with tags unless its style says otherwise. It asks for the width of its longest line, and for the height
/// it needs at the width it gets. While it is empty it asks for nothing.
class Label final : public Graphic {
public:
    explicit Label(std::string text = {}, const TextStyle& style = {}, const Color& color = kWhite)
        : Graphic(color), _text(std::move(text)), _style(style) {}

    const std::string& Text() const { return _text; }
    void SetText(std::string text);
    /// The text as it reads, without tags and never cut short.
    const std::string& PlainText() const { return Unbroken().PlainText(); }

    const TextStyle& Style() const { return _style; }
    void SetStyle(const TextStyle& style);
    void SetFontSize(float size) { SetStyleField(&TextStyle::Size, size); }
    void SetWeight(FontWeight weight) { SetStyleField(&TextStyle::Weight, weight); }
    void SetRich(bool rich) { SetStyleField(&TextStyle::Rich, rich); }
    void SetWrap(bool wrap) { SetStyleField(&TextStyle::Wrap, wrap); }
    void SetAlignment(HorizontalAlignment alignment) { SetStyleField(&TextStyle::Alignment, alignment); }
    void SetVerticalAlignment(VerticalAlignment alignment) { ChangeLook(_verticalAlignment, alignment); }

    /// The text as laid out in the present rectangle, and the local point at which it starts.
    const TextLayout& Shown() const;
    Vector2 TextOrigin() const { return Shown().OriginIn(Bounds(), _verticalAlignment); }
    /// The index in `Shown().Links()` of the link at a point of the window.
    std::optional<std::size_t> LinkAt(Vector2 screenPoint) const;

    std::optional<SizeRequest> Measure(Axis axis) const override;
    void Paint(DrawList& list) const override;
    /// Links stop the pointer even when the rest of the label does not.
    bool IsHit(Vector2 local) const override;

private:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Label>(*this); }
    void OnResized() override { _shown.reset(); }

    template <class T>
    void SetStyleField(T TextStyle::*field, T value) {
        TextStyle style = _style;
        style.*field = value;
        SetStyle(style);
    }

    const TextLayout& Unbroken() const;
    TextLayout LayOut(float height) const;
    bool CanGiveWay() const { return _style.Ellipsis || _style.MinAutoSize > 0; }
    void ForgetLayouts();

    std::string _text;
    TextStyle _style;
    VerticalAlignment _verticalAlignment = VerticalAlignment::Middle;
    mutable std::optional<TextLayout> _unbroken;
    mutable std::optional<TextLayout> _shown;
};

/// Colours every label and icon on and below an object.
void TintTextAndIcons(const Object& object, const Color& color);

}  // namespace quorvel::engine
