/*
 * Tracks hover and press from pointer events and paints them as veils. Clicks and keys both end in
 * `Activate`, which derived controls define. A switched-off control is faded in one of two ways,
 * by `PaintOver` if its panel is opaque and by `Affect` otherwise, never by both.
 */
#include "engine/controls/control.hpp"

#include "engine/canvas/graphic.hpp"
#include "engine/input/input_system.hpp"
#include "engine/platform/window.hpp"
#include "engine/ui/theme.hpp"

namespace quorvel::engine {
namespace {

constexpr float kDisabledOpacity = 0.45f;

}  // namespace

// Stricter than `OnKey`, which also accepts focus that came neither from the keyboard nor from the
// pointer.
bool Control::ShowsFocus() const {
    return HasFocus() && Input().Focus().Reason() == FocusReason::Keyboard;
}

bool Control::OnPointerDown(const PointerEvent& event) {
    if (event.Button != MouseButton::Left) {
        return false;
    }
    // Set even while the control is not interactable; `IsPressed` filters that out.
    ChangeLook(_pressed, true);
    return true;
}

bool Control::OnKey(const RawKey& key) {
    // A control that was merely clicked leaves Enter to the dialog and Space to the screen's hotkeys.
    const bool chosen = HasFocus() && Input().Focus().Reason() != FocusReason::Pointer;
    if (!chosen || key.Held.Control || key.Held.Alt || !(IsEnter(key.Key) || key.Key == KeyCode::Space)) {
        return false;
    }
    // A held key is still claimed when it repeats, but activates only once.
    if (!key.Repeat) {
        Activate();
    }
    return true;
}

std::optional<CursorShape> Control::CursorAt(Vector2) const {
    return IsInteractable() ? CursorShape::Hand : CursorShape::Arrow;
}

void Control::Paint(DrawList& list) const {
    if (_highlighted && (IsPressed() || IsHovered())) {
        list.DrawPanel(RectTransform().LocalRect(),
                       {.Fill = IsPressed() ? Theme::kPressed : Theme::kHover, .Radius = Shape()});
    }
}

void Control::PaintOver(DrawList& list) const {
    // Opacity works shape by shape, which would sink a solid button's text into its fill. A veil fades them as one.
    if (IsSwitchedOff() && HasSolidFill()) {
        // The veil's alpha is 1 - 0.45 = 0.55, which lets 0.45 of the control show through, the
        // same as the opacity in `Affect`.
        list.DrawPanel(RectTransform().LocalRect(),
                       {.Fill = Theme::kSurface.WithAlpha(1 - kDisabledOpacity), .Radius = Shape()});
    }
    if (_highlighted && ShowsFocus()) {
        DrawFocusRing(list, RectTransform().LocalRect(), Shape());
    }
}

void Control::Affect(SubtreeEffect& effect) const {
    if (IsSwitchedOff() && !HasSolidFill()) {
        effect.Opacity *= kDisabledOpacity;
    }
}

bool Control::HasSolidFill() const {
    const auto* panel = Owner().Get<Panel>();
    // Only an alpha of exactly 1 counts; a slightly transparent panel, or none, is faded through
    // opacity instead.
    return panel && panel->GetColor().A == 1;
}

void Control::OnDisable() {
    // Otherwise a control disabled under the pointer could still look hovered or pressed once
    // enabled again.
    _hovered = _pressed = false;
    Selectable::OnDisable();
}

Corners Control::Shape() const {
    const auto* panel = Owner().Get<Panel>();
    return panel ? panel->Style().Radius : Theme::kControlRadius;
}

void DrawFocusRing(DrawList& list, const Rect& rect, const Corners& radius) {
    list.DrawPanel(rect, {.Radius = radius, .BorderWidth = 2, .BorderColor = Theme::kStrongText});
}

}  // namespace quorvel::engine
