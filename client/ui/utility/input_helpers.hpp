#pragma once

#include <functional>
#include <optional>
#include <string>

#include "client/platform/scheduling/routines.hpp"
#include "engine/input/input_handler.hpp"
#include "engine/math/color.hpp"
#include "engine/text/text_style.hpp"
#include "engine/ui/refs.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

/// Marks an object for tools that process the interface from outside the game. The game itself never reads it.
class PmqFlags final : public engine::Component {
public:
    bool SkipEntireObject = false;
    bool SkipComponents = false;
    bool TextNotSelectable = false;
};

/// On a text field: selecting it copies its text.
class CopyToClipboardOnSelect final : public engine::Component {
private:
    void OnAttach() override;
};

/// Makes any object a click target, with no look of its own and without asking the click gate.
class ClickEventTrigger final : public engine::InputHandler {
public:
    explicit ClickEventTrigger(Action onClick = {}) : OnClickOpt(std::move(onClick)) {}

    Action OnClickOpt;
    bool PlayTickSound = true;

    bool OnPointerDown(const engine::PointerEvent&) override { return OnClickOpt != nullptr; }
    void OnClick(const engine::PointerEvent&) override;
};

/// Calls back when a press stays in one place on its object for a second.
class LongTapDetector final : public engine::InputHandler {
public:
    explicit LongTapDetector(Action longTap) : _longTap(std::move(longTap)) {}

    void OnPressWithin(const engine::PointerEvent& event) override;
    void OnPointerExit(const engine::PointerEvent&) override { MyCoroutines::StopAllCo(*this); }

private:
    Routine AwaitLongTap(engine::Vector2 pressedAt);

    Action _longTap;
};

namespace PmqExtenz {

/// Refuses the letters of every script.
void DisableLetters(engine::InputField& field);
/// Enter, or Done on an on-screen keyboard.
void OnEnter(engine::InputField& field, Action callback);
void SetAlignment(engine::InputField& field, engine::HorizontalAlignment alignment);
void DeletePlaceholder(engine::InputField& field);
std::string GetPlaceholderText(const engine::InputField& field);
void SetPlaceholderText(engine::InputField& field, std::string text);
/// Throws for a field without a background.
void SetBackgroundColor(engine::InputField& field, const engine::Color& color);
bool IsNullOrDestroyed(const engine::Object* object);
/// The chosen file's text. Nothing happens if the player cancels.
void UploadFile(StackRef stack, const std::string& fileTypeDesc, const std::string& fileFilter,
                std::function<void(std::string)> cont);
/// No value shows as "some", and counts as off.
void SetValueIndeterminate(engine::Toggle& toggle, std::optional<bool> state);

// Each of these watches once a frame while its container is active, until that is destroyed.
void OnKey(const engine::Component& container, StackRef stack, engine::KeyCode key, Action callback,
           bool requireHotkeysReady = true);
/// These two let two frames pass, so as to miss the click that started them.
void OnMouseUp(const engine::Component& container, Action callback);
void OnMouseDown(const engine::Component& container, Action callback);
void ControlKeyUpOrDown(const engine::Component& container, std::function<void(bool down)> callback);
void ShiftKeyUpOrDown(const engine::Component& container, std::function<void(bool down)> callback);
/// Calls back in every frame that the loop runs, whether the mouse moved or not; it asks for none of its own.
void StartMouseMove(const engine::Component& container, Action callback);
/// Calls back after each interval, until the callback returns false.
void StartInterval(const engine::Component& container, double seconds, std::function<bool()> callback);
/// `StartInterval` for a poll of whole seconds whose moment matters little: each call comes on the whole second
/// nearest to the interval's end (`WaitFor::AboutOnTheSecond`), with every other such poll and the application's
/// own once a second, so that together they wake the loop once.
void StartPoll(const engine::Component& container, int seconds, std::function<bool()> callback);
/// Numbered ticks under a slider, up to its maximum, with one value marked. The ticks are made on the first call that
/// shows them, with that call's settings; later calls only show or hide them and move the mark.
void SetSliderTicks(engine::Slider& slider, bool showTicks, int maxTicks = 10,
                    int alwaysShowTicksIfMaxValueIsLessThan = 16, std::function<std::string(int)> overrideLabelOpt = {},
                    std::optional<engine::Color> colourOpt = std::nullopt,
                    std::optional<int> highlightNumberOpt = std::nullopt);

}  // namespace PmqExtenz

}  // namespace quorvel
