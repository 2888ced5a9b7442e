#pragma once

#include "engine/platform/events.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

namespace Utility {

bool CtrlDown();
bool ShiftDown();
bool AltDown();
/// True when the key goes down, again after 600 ms, and then every 80 ms. Ask in every frame.
bool GetKeyDownRepeating(engine::KeyCode key);
/// False while an alert is up, or a slider has the arrow keys.
bool ArrowHotkeysReady();
void ClearFocus();
/// Whether the letter goes down with Ctrl, Alt or Meta: Ctrl+A and the like belong to a text box or the window, never
/// to a screen's letter key.
bool IsChord(engine::KeyCode key);

}  // namespace Utility

namespace PmqExtenz {

/// Whether shortcuts may act: not during start-up, an alert or a wait, nor while a text box has the focus.
bool HotkeysReady(StackRef stack);

}  // namespace PmqExtenz

}  // namespace quorvel
