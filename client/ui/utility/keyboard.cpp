/*
 * Answers questions about the keyboard at the moment of the call: which modifiers are down,
 * whether a held key acts again, and whether shortcuts may act given the focus, alerts and waits.
 * The key repeat alone keeps state between calls, a table of due times in the run's state. The
 * other checks read the input system and the tabs afresh.
 */
#include "client/ui/utility/keyboard.hpp"

#include "client/platform/application/app_state.hpp"
#include "client/ui/dialogs/alert.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/slider.hpp"
#include "engine/input/input_system.hpp"
#include "shared/foundation/core/run_state.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr TimeSpan kFirstRepeat = TimeSpan::FromMilliseconds(600);
constexpr TimeSpan kFastRepeat = TimeSpan::FromMilliseconds(80);

struct RepeatingKeys {
    /// When each held key next acts.
    Dictionary<KeyCode, TimeSpan> NextFire;
};

}  // namespace

bool Utility::CtrlDown() {
    return Input().IsKeyHeld(KeyCode::Control);
}

bool Utility::ShiftDown() {
    return Input().IsKeyHeld(KeyCode::Shift);
}

bool Utility::AltDown() {
    return Input().IsKeyHeld(KeyCode::Alt);
}

bool Utility::GetKeyDownRepeating(KeyCode key) {
    auto& nextFire = RunState<RepeatingKeys>().NextFire;
    const TimeSpan now = TimeZk::Monotonic();
    if (Input().KeyWentDown(key)) {
        nextFire[key] = now + kFirstRepeat;
        return true;
    }
    if (!Input().IsKeyHeld(key)) {
        nextFire.erase(key);
    }
    // A key held without its press having been seen here has no due time and stays silent.
    if (!nextFire.contains(key) || now < nextFire[key]) {
        return false;
    }
    // Counted from now, not from the missed due time, so a slow frame brings no burst: a repeat
    // answered at 650 ms puts the next at 730.
    nextFire[key] = now + kFastRepeat;
    return true;
}

bool Utility::ArrowHotkeysReady() {
    const SceneController* front = SceneControllers::LastOpt();
    return !(front && front->ActiveAlertOpt) && !dynamic_cast<Slider*>(Input().Focus().Current());
}

void Utility::ClearFocus() {
    Input().Focus().Clear();
}

bool PmqExtenz::HotkeysReady(StackRef stack, bool inNumberBoxes) {
    SceneStack* target = TryStackOf(stack);
    if (!App().Started() || !target || target->Controller().ActiveAlertOpt || WaitDialogVM::IsActive(*target)) {
        return false;
    }
    // Even a number box, unless the key asks for it: a letter there would otherwise change the phase and close the
    // dialog it belongs to.
    const auto* field = dynamic_cast<InputField*>(Input().Focus().Current());
    return !field || (inNumberBoxes && field->Rules().Content == ContentType::IntegerNumber);
}

bool Utility::IsChord(KeyCode key) {
    // Other keys are never chords here: Ctrl with an arrow gives false.
    const bool letter = key >= KeyCode::A && key <= KeyCode::Z;
    return letter && (CtrlDown() || AltDown() || Input().IsKeyHeld(KeyCode::Meta) || Input().WentDownInAChord(key));
}

}  // namespace quorvel
