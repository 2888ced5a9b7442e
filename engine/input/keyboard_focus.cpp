#include "engine/input/keyboard_focus.hpp"

#include <algorithm>
#include <ranges>

#include "engine/canvas/canvas.hpp"
#include "engine/canvas/canvas_passes.hpp"
#include "engine/input/dispatch.hpp"

namespace quorvel::engine {
namespace {

void CollectReachable(const Object& object, std::vector<Selectable*>& controls) {
    const SubtreeEffect effect = EffectOf(object);
    if (!object.IsActiveSelf() || !effect.Interactable || effect.Opacity <= 0) {
        return;
    }
    if (const auto* barrier = object.Get<KeyboardBarrier>(); barrier && barrier->IsEnabled()) {
        controls.clear();
    }
    if (auto* control = object.Get<Selectable>(); control && control->IsEnabled() && control->IsInteractable()) {
        controls.push_back(control);
    }
    for (int i = 0; i < object.ChildCount(); ++i) {
        CollectReachable(object.Child(i), controls);
    }
}

/// The controls that the keyboard can get to, in drawing order.
std::vector<Selectable*> ReachableControls() {
    std::vector<Selectable*> controls;
    for (const Canvas* canvas : Canvas::All()) {
        CollectReachable(canvas->Owner(), controls);
    }
    return controls;
}

/// A control that is only scrolled out of sight is not covered.
bool IsCovered(const Selectable& control) {
    const Rect visible = VisibleScreenRect(control.Owner());
    if (visible.IsEmpty()) {
        return false;
    }
    const Object* hit = HitTest(visible.Center());
    return hit != &control.Owner() && !(hit && hit->IsInsideOf(control.Owner()));
}

bool RunShortcut(Shortcut shortcut) {
    const auto controls = ReachableControls();
    for (Selectable* control : controls | std::views::reverse) {
        if (control->KeyShortcut == shortcut && !IsCovered(*control)) {
            control->Activate();
            return true;
        }
    }
    return false;
}

}  // namespace

void KeyboardFocus::MoveTo(Selectable* control, FocusReason reason) {
    _reason = reason;
    Selectable* previous = Current();
    if (control == previous) {
        return;
    }
    _current = control;
    Stage::Current().RequestRedraw();
    if (previous) {
        previous->OnFocusLost();
        previous->FocusChanged.Raise(false);
    }
    // The listeners above may have moved the focus again.
    if (control && control == Current()) {
        control->OnFocusGained(reason);
        control->FocusChanged.Raise(true);
    }
}

void KeyboardFocus::Advance(bool backwards) {
    auto stops = ReachableControls();
    std::erase_if(stops, [this](const Selectable* control) { return !control->IsTabStop && control != Current(); });
    if (stops.empty()) {
        return;
    }
    if (backwards) {
        std::ranges::reverse(stops);
    }
    auto next = std::ranges::find(stops, Current());
    if (next == stops.end() || ++next == stops.end()) {
        next = stops.begin();
    }
    Object& focused = (*next)->Owner();
    MoveTo(*next, FocusReason::Keyboard);
    Bubble(&focused, Telling(&InputHandler::OnFocusWithin, focused));
}

Selectable* KeyboardFocus::Reachable() const {
    if (!_current) {
        return nullptr;
    }
    const auto controls = ReachableControls();
    return std::ranges::find(controls, Current()) != controls.end() ? Current() : nullptr;
}

bool KeyboardFocus::Cancel() {
    return RunShortcut(Shortcut::Cancel);
}

bool KeyboardFocus::RouteKey(const RawKey& key) {
    if (Selectable* control = Reachable(); control && Bubble(&control->Owner(), Asking(&InputHandler::OnKey, key))) {
        return true;
    }
    if (key.Held.Control || key.Held.Alt) {
        return false;
    }
    if (key.Key == KeyCode::Tab) {
        Advance(key.Held.Shift);
        return true;
    }
    if (key.Repeat) {
        return false;
    }
    return (IsEnter(key.Key) && RunShortcut(Shortcut::Confirm)) ||
           (key.Key == KeyCode::Escape && RunShortcut(Shortcut::Cancel));
}

}  // namespace quorvel::engine
