#pragma once

#include "engine/graphics/draw_list.hpp"
#include "engine/input/selectable.hpp"

namespace quorvel::engine {

/// A selectable that shows its state. Hover and press are veils laid over whatever its object draws, in the shape of
/// its panel, so a control can be given any colour and still respond.
class Control : public Selectable {
public:
    bool IsHovered() const { return _hovered && IsInteractable(); }
    bool IsPressed() const { return _pressed && IsInteractable(); }
    /// It has the focus, and got it from the keyboard.
    bool ShowsFocus() const;

    /// Off for a control whose parts show its state, and for an invisible click area.
    void SetHighlighted(bool highlighted) { ChangeLook(_highlighted, highlighted); }

    void OnPointerEnter(const PointerEvent&) override { ChangeLook(_hovered, true); }
    void OnPointerExit(const PointerEvent&) override { ChangeLook(_hovered, false); }
    bool OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent&) override { ChangeLook(_pressed, false); }
    void OnClick(const PointerEvent&) override { Activate(); }
    bool OnKey(const RawKey& key) override;
    std::optional<CursorShape> CursorAt(Vector2) const override;

    void Paint(DrawList& list) const override;
    void PaintOver(DrawList& list) const override;
    void Affect(SubtreeEffect& effect) const override;

protected:
    void OnDisable() override;
    /// The corners of the object's panel.
    Corners Shape() const;

private:
    bool HasSolidFill() const;

    bool _hovered = false;
    bool _pressed = false;
    bool _highlighted = true;
};

/// The ring around whatever has the keyboard focus, just inside `rect`.
void DrawFocusRing(DrawList& list, const Rect& rect, const Corners& radius);

}  // namespace quorvel::engine
