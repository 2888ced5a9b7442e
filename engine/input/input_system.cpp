/*
 * Turns the window's events into state that can be polled and passes them on to the pointer router
 * or the focused control. Listeners of `EventReceived` hear an event first; then the `Take` for
 * its type updates keys, buttons, wheel or touches before routing, so a handler that polls already
 * sees the event's effect. `BeginFrame` has to run before a frame's events, since it wipes what
 * holds for one frame.
 */
#include "engine/input/input_system.hpp"

#include <algorithm>

#include "engine/scene/stage.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel::engine {
namespace {

InputSystem* currentInput = nullptr;

}  // namespace

InputSystem& Input() {
    Assert::Fatal(currentInput, "There is no input system");
    return *currentInput;
}

InputSystem::InputSystem() {
    Assert::Fatal(!currentInput, "There is already an input system");
    currentInput = this;
}

InputSystem::~InputSystem() {
    currentInput = nullptr;
}

void InputSystem::BeginFrame() {
    _keys.BeginFrame();
    _buttons.BeginFrame();
    _wheelDelta = {0, 0};
    // A finger that lifted stays listed for the rest of its frame, so polling code can see
    // `Ended`.
    std::erase_if(_touches, [](const Touch& touch) { return touch.Ended; });
    for (Touch& touch : _touches) {
        touch.Began = false;
        touch.Delta = {0, 0};
    }
}

void InputSystem::Process(const PlatformEvent& event) {
    Stage::Current().Guard([&] { EventReceived.Raise(event); });
    std::visit([this](const auto& specific) { Take(specific); }, event);
}

void InputSystem::Take(const RawPointer& pointer) {
    // Comes first so that a finger just put down is already listed when the next test looks for
    // the first one.
    if (pointer.PointerID != kMousePointer) {
        TrackTouch(pointer);
    }
    const bool isMouse =
        pointer.PointerID == kMousePointer || (!_touches.empty() && _touches.front().FingerID == pointer.PointerID);
    if (isMouse && pointer.Phase != PointerPhase::Leave) {
        _mousePosition = pointer.Position;
        // Any phase but `Down` releases the button here.
        if (pointer.Phase != PointerPhase::Move) {
            _buttons.Set(Index(pointer.Button), pointer.Phase == PointerPhase::Down);
        }
    }
    _pointers.Route(pointer);
}

void InputSystem::Take(const RawWheel& wheel) {
    _mousePosition = wheel.Position;
    _wheelDelta += wheel.Delta;
    _pointers.Route(wheel);
}

void InputSystem::Take(const RawKey& key) {
    // Repeats and releases leave the note alone, so it describes the press itself even after the
    // modifier is let go.
    if (key.Down && !key.Repeat) {
        _chorded[Index(key.Key)] = key.Held.Control || key.Held.Alt || IsKeyHeld(KeyCode::Control) ||
                                   IsKeyHeld(KeyCode::Alt) || IsKeyHeld(KeyCode::Meta);
    }
    _keys.Set(Index(key.Key), key.Down);
    if (key.Down && _focus.RouteKey(key) && key.Key == KeyCode::Escape) {
        // Only the press is hidden: the key still counts as held, and its release is reported.
        _keys.WentDown.reset(Index(key.Key));
    }
}

void InputSystem::Take(const RawText& text) {
    if (Selectable* control = _focus.Reachable()) {
        control->OnText(text.Text);
    }
}

void InputSystem::Take(const RawComposition& composition) {
    if (Selectable* control = _focus.Reachable()) {
        control->OnComposition(composition);
    }
}

void InputSystem::Take(WindowEvent event) {
    if (event != WindowEvent::FocusLost) {
        return;
    }
    // Everything held is reported as gone up in this frame, and later moves of the ended touches
    // are ignored.
    _keys.ReleaseAll();
    _buttons.ReleaseAll();
    for (Touch& touch : _touches) {
        touch.Ended = true;
    }
    _pointers.CancelAll();
}

void InputSystem::TrackTouch(const RawPointer& pointer) {
    if (pointer.Phase == PointerPhase::Down) {
        _touches.push_back({.FingerID = pointer.PointerID, .Position = pointer.Position, .Began = true});
        return;
    }
    // Skips ended entries, as a finger's number may be used again within the same frame.
    const auto touch = std::ranges::find_if(
        _touches, [&](const Touch& each) { return each.FingerID == pointer.PointerID && !each.Ended; });
    if (touch != _touches.end()) {
        // Adds up the moves of a frame: from 10 to 14 and then to 19 gives 9.
        touch->Delta += pointer.Position - std::exchange(touch->Position, pointer.Position);
        touch->Ended = pointer.Phase != PointerPhase::Move;
    }
}

}  // namespace quorvel::engine
