/*
 * Watches keys, mouse buttons and timers with coroutines started on a component, and adds small
 * helpers for text fields, toggles and files. The key and button watchers go through Watch, which
 * tests a condition in each frame that EveryFrameWithInput runs and calls back when it holds.
 * StartInterval and StartPoll share Repeat and differ only in how the wait is made.
 * LongTapDetector runs a routine of its own, restarted by each press and stopped when the pointer
 * leaves.
 */
#include "client/ui/utility/input_helpers.hpp"

#include "client/platform/application/device.hpp"
#include "client/platform/services/file_picker.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "client/ui/utility/keyboard.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/toggle.hpp"
#include "engine/input/input_system.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/text/regex.hpp"
#include "shared/foundation/text/unicode.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr int kFramesToMissAClick = 2;
constexpr double kLongTapSeconds = 1;
// The limit is inclusive and measured in a straight line: a move of 3 across and 4 down is 5 and
// still counts, while 5 and 5 is about 7.07 and does not.
constexpr float kLongTapDrift = 7;

/// Runs `step` in every frame that the loop runs after the first `framesToSkip`. What it watches is the input, which
/// wakes the loop by itself, so it never keeps the loop awake.
Routine EveryFrameWithInput(int framesToSkip, Action step) {
    // With 0 the first step runs as soon as the routine does; with 2 it waits for two frames
    // first.
    for (int frame = 0; frame < framesToSkip; ++frame) {
        co_yield NextFrameWithInput();
    }
    // The loop has no end of its own, so a watcher stops only when its routine is stopped from
    // outside.
    while (true) {
        step();
        co_yield NextFrameWithInput();
    }
}

// Waits before the first call, so the callback never runs at once. It runs at least once if the
// routine lives that long, and returning false ends the routine.
Routine Repeat(WaitFor interval, std::function<bool()> callback) {
    do {
        co_yield interval;
    } while (callback());
}

// Both functions are copied into the routine, which outlives this call. Whatever they capture by
// reference must live as long as the routine.
void Watch(const Component& container, int framesToSkip, std::function<bool()> happened, Action callback) {
    MyCoroutines::StartCo(container, EveryFrameWithInput(framesToSkip, [=] {
                              if (happened()) {
                                  callback();
                              }
                          }));
}

void WatchModifier(const Component& container, KeyCode key, std::function<void(bool)> callback) {
    const auto changed = [key] { return Input().KeyWentDown(key) || Input().KeyWentUp(key); };
    // The callback gets the key's state after the change: true for a press, false for a release.
    // Going down and up within one frame makes one call, with the state held at that moment.
    Watch(container, 1, changed, [=] { callback(Input().IsKeyHeld(key)); });
}

}  // namespace

void CopyToClipboardOnSelect::OnAttach() {
    auto& box = Owner().RequireInChildren<InputField>();
    box.FocusChanged.Add(*this, [&box](bool focused) {
        // Only gaining the focus copies; losing it must not overwrite the clipboard.
        if (focused) {
            Utility::CopyToClipboard(box.Text());
            Shell().BannerRequested.Raise("Copied to clipboard", 1);
        }
    });
}

void ClickEventTrigger::OnClick(const PointerEvent&) {
    // Runs a copy, so the action may replace OnClickOpt while it is running. Without an action
    // there is no tick either.
    if (const Action action = OnClickOpt) {
        action();
        if (PlayTickSound) {
            Shell().ButtonTick.Raise("ClickEventTrigger");
        }
    }
}

void LongTapDetector::OnPressWithin(const PointerEvent& event) {
    // Drops the wait of an earlier press, so that two quick taps cannot add up to one long one.
    MyCoroutines::StopAllCo(*this);
    MyCoroutines::StartCo(*this, AwaitLongTap(event.Position));
}

Routine LongTapDetector::AwaitLongTap(Vector2 pressedAt) {
    co_yield WaitFor(kLongTapSeconds);
    // The position is compared once, when the second is over, so a pointer that drifted and came
    // back still counts unless it left the object, which stops the routine.
    if (Input().IsButtonHeld() && glm::distance(Input().MousePosition(), pressedAt) <= kLongTapDrift) {
        _longTap();
    }
}

void PmqExtenz::DisableLetters(InputField& field) {
    // Static, so the pattern is built once and not for every character typed.
    static const Regex kLetter(R"(\p{L})");
    // The filter sees one code point at a time, and the pattern needs text, hence the conversion.
    // Digits, spaces and punctuation pass.
    field.SetFilter([](char32_t character) { return !kLetter.IsMatch(FromCodePoints({&character, 1})); });
}

void PmqExtenz::OnEnter(InputField& field, Action callback) {
    // Enter on a keyboard counts as the Done key of an on-screen one: forms must submit on a desktop too.
    field.Submitted.Add([callback = std::move(callback)](const std::string&) {
        LoggingVM::Log("SceneController", "onSubmit called with KeyboardDone=True");
        callback();
    });
}

void PmqExtenz::SetAlignment(InputField& field, HorizontalAlignment alignment) {
    field.SetAlignment(alignment);
}

void PmqExtenz::DeletePlaceholder(InputField& field) {
    field.SetPlaceholder({});
}

std::string PmqExtenz::GetPlaceholderText(const InputField& field) {
    return field.Placeholder();
}

void PmqExtenz::SetPlaceholderText(InputField& field, std::string text) {
    field.SetPlaceholder(std::move(text));
}

void PmqExtenz::SetBackgroundColor(InputField& field, const Color& color) {
    field.Owner().Require<Graphic>().SetColor(color);
}

bool PmqExtenz::IsNullOrDestroyed(const Object* object) {
    // Null is tested first, so IsDestroyed is not called through a null pointer.
    return !object || object->IsDestroyed();
}

void PmqExtenz::UploadFile(StackRef, const std::string&, const std::string& fileFilter,
                           std::function<void(std::string)> cont) {
    FilePicker::BrowseForFile("", fileFilter, [cont = std::move(cont)](const Bytes& bytes) {
        // The bytes are copied one for one, with no change of encoding or line ends; an empty file
        // gives an empty string.
        cont(std::string(bytes.begin(), bytes.end()));
    });
}

void PmqExtenz::SetValueIndeterminate(Toggle& toggle, std::optional<bool> state) {
    // No value gives off and indeterminate; true or false sets the toggle and clears the
    // indeterminate mark.
    toggle.SetIsOn(state.value_or(false));
    toggle.SetIndeterminate(!state);
}

void PmqExtenz::OnKey(const Component& container, StackRef stack, KeyCode key, Action callback,
                      bool requireHotkeysReady) {
    const auto pressed = [=] {
        // The whole test runs anew in each frame, so HotkeysReady is asked at the moment of the
        // press and not when the watch begins. With requireHotkeysReady false it is not asked at
        // all. A key that is part of a chord does not count.
        return Input().KeyWentDown(key) && !Utility::IsChord(key) && (!requireHotkeysReady || HotkeysReady(stack));
    };
    Watch(container, 0, pressed, std::move(callback));
}

void PmqExtenz::OnMouseUp(const Component& container, Action callback) {
    const auto released = [] { return Input().ButtonWentUp(); };
    Watch(container, kFramesToMissAClick, released, std::move(callback));
}

void PmqExtenz::OnMouseDown(const Component& container, Action callback) {
    const auto pressed = [] { return Input().ButtonWentDown(); };
    Watch(container, kFramesToMissAClick, pressed, std::move(callback));
}

void PmqExtenz::ControlKeyUpOrDown(const Component& container, std::function<void(bool)> callback) {
    WatchModifier(container, KeyCode::Control, std::move(callback));
}

void PmqExtenz::ShiftKeyUpOrDown(const Component& container, std::function<void(bool)> callback) {
    WatchModifier(container, KeyCode::Shift, std::move(callback));
}

void PmqExtenz::StartMouseMove(const Component& container, Action callback) {
    // There is no condition to test, so this passes the callback straight to the frame loop
    // without Watch.
    MyCoroutines::StartCo(container, EveryFrameWithInput(0, std::move(callback)));
}

void PmqExtenz::StartInterval(const Component& container, double seconds, std::function<bool()> callback) {
    MyCoroutines::StartCo(container, Repeat(WaitFor(seconds), std::move(callback)));
}

void PmqExtenz::StartPoll(const Component& container, int seconds, std::function<bool()> callback) {
    // The wait is aligned to whole seconds, so the gap between calls can differ a little from
    // `seconds`; use StartInterval where the exact length matters.
    MyCoroutines::StartCo(container, Repeat(WaitFor::AboutOnTheSecond(seconds), std::move(callback)));
}

}  // namespace quorvel
