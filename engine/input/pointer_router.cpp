#include "engine/input/pointer_router.hpp"

#include <algorithm>
#include <ranges>

#include "engine/canvas/canvas_passes.hpp"
#include "engine/input/dispatch.hpp"
#include "engine/input/keyboard_focus.hpp"
#include "engine/platform/window.hpp"

namespace quorvel::engine {
namespace {

constexpr float kDragThresholdUnits = 6;
constexpr double kDoubleClickSeconds = 0.4;
constexpr double kLongPressSeconds = 0.5;

bool IsOrIsInside(const Object* object, const Object& container) {
    return object && (object == &container || object->IsInsideOf(container));
}

}  // namespace

void PointerRouter::Route(const RawPointer& raw) {
    if (raw.PointerID == kMousePointer) {
        _mouse = raw.Phase == PointerPhase::Leave ? std::nullopt : std::optional(raw.Position);
    }
    if (raw.Phase == PointerPhase::Move || raw.Phase == PointerPhase::Up) {
        for (auto& [key, press] : _presses) {
            if (key.first == raw.PointerID) {
                MovePress(press, raw);
            }
        }
    }
    // A second Down without an Up means that the release was lost.
    if (raw.Phase != PointerPhase::Move && raw.Phase != PointerPhase::Leave) {
        EndPress({raw.PointerID, raw.Button}, raw.Phase == PointerPhase::Up);
    }
    if (raw.Phase == PointerPhase::Down) {
        BeginPress(raw);
    }
}

void PointerRouter::Route(const RawWheel& raw) {
    const PointerEvent event{.Position = raw.Position, .Delta = raw.Delta, .Held = raw.Held};
    Bubble(HitTest(raw.Position), Asking(&InputHandler::OnWheel, event));
}

void PointerRouter::FireLongPresses() {
    for (auto& [key, press] : _presses) {
        const bool due = !press.LeftItsPlace && Stage::Current().Time() - press.Since >= kLongPressSeconds;
        if (due && !std::exchange(press.LongPressOffered, true) &&
            Bubble(press.Latest.Target.Get(), Asking(&InputHandler::OnLongPress, press.Latest))) {
            LetGo(press);
        }
    }
}

void PointerRouter::CancelAll() {
    while (!_presses.empty()) {
        EndPress(PressKey(_presses.begin()->first), false);
    }
}

void PointerRouter::RefreshHover() {
    std::vector<Handle<Object>> hovered;
    for (Object* object = _mouse ? HitTest(*_mouse) : nullptr; object; object = object->Parent()) {
        hovered.emplace_back(object);
    }
    const auto previous = std::exchange(_hovered, hovered);
    const PointerEvent event{.Position = _mouse.value_or(Vector2(0, 0))};
    for (const auto& object : previous) {
        if (std::ranges::find(hovered, object) == hovered.end()) {
            OfferTo(object.Get(), Telling(&InputHandler::OnPointerExit, event));
        }
    }
    for (const auto& object : hovered | std::views::reverse) {
        if (std::ranges::find(previous, object) == previous.end()) {
            OfferTo(object.Get(), Telling(&InputHandler::OnPointerEnter, event));
        }
    }
}

CursorShape PointerRouter::Cursor() const {
    std::optional<CursorShape> cursor;
    if (_mouse && !_hovered.empty()) {
        Bubble(_hovered.front().Get(), [&](const InputHandler& handler) {
            cursor = cursor ? cursor : handler.CursorAt(*_mouse);
            return cursor.has_value();
        });
    }
    return cursor.value_or(CursorShape::Arrow);
}

void PointerRouter::BeginPress(const RawPointer& raw) {
    Press& press = _presses[{raw.PointerID, raw.Button}];
    press.Since = Stage::Current().Time();
    press.Latest = {.Position = raw.Position,
                    .PressPosition = raw.Position,
                    .Button = raw.Button,
                    .PointerID = raw.PointerID,
                    .ClickCount = CountClick(raw),
                    .Held = raw.Held,
                    .Target = HitTest(raw.Position)};
    const Handle<Object>& target = press.Latest.Target;

    if (raw.Button == MouseButton::Left) {
        Selectable* control = target ? target->GetInParents<Selectable>() : nullptr;
        _focus.MoveTo(control && control->IsInteractable() ? control : nullptr, FocusReason::Pointer);
    }
    Bubble(target.Get(), Telling(&InputHandler::OnPressWithin, press.Latest));
    press.Pressed = Bubble(target.Get(), Asking(&InputHandler::OnPointerDown, press.Latest));
}

void PointerRouter::MovePress(Press& press, const RawPointer& raw) {
    PointerEvent& event = press.Latest;
    event.Held = raw.Held;
    if (raw.Position == event.Position) {
        return;
    }
    event.Delta = raw.Position - std::exchange(event.Position, raw.Position);
    const bool isAway = glm::distance(event.Position, event.PressPosition) >= Threshold();
    if (isAway && !std::exchange(press.LeftItsPlace, true) && event.Button == MouseButton::Left) {
        event.Delta = event.Position - event.PressPosition;
        press.Dragged = Bubble(event.Target.Get(), Asking(&InputHandler::OnBeginDrag, event));
        if (press.Dragged) {
            LetGo(press);
        }
    }
    OfferTo(press.Dragged.Get(), Telling(&InputHandler::OnDrag, event));
}

void PointerRouter::EndPress(const PressKey& key, bool mayClick) {
    auto entry = _presses.extract(key);
    if (!entry) {
        return;
    }
    Press& press = entry.mapped();
    const Handle<Object> pressed = press.Pressed;
    const bool clicks = mayClick && pressed && IsOrIsInside(HitTest(press.Latest.Position), *pressed);
    LetGo(press);
    if (clicks) {
        OfferTo(pressed.Get(), Telling(&InputHandler::OnClick, press.Latest));
    }
    OfferTo(press.Dragged.Get(), Telling(&InputHandler::OnEndDrag, press.Latest));
}

void PointerRouter::LetGo(Press& press) {
    OfferTo(std::exchange(press.Pressed, {}).Get(), Telling(&InputHandler::OnPointerUp, press.Latest));
}

int PointerRouter::CountClick(const RawPointer& raw) {
    const double now = Stage::Current().Time();
    const bool repeats = raw.Button == _lastClick.Button && now - _lastClick.Time <= kDoubleClickSeconds &&
                         glm::distance(raw.Position, _lastClick.Position) < Threshold();
    _lastClick = {raw.Position, raw.Button, now, repeats ? _lastClick.Count + 1 : 1};
    return _lastClick.Count;
}

float PointerRouter::Threshold() const {
    return DragThreshold.value_or(kDragThresholdUnits * Stage::Current().Screen().Scale);
}

}  // namespace quorvel::engine
