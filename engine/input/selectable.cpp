#include "engine/input/selectable.hpp"

#include "engine/input/input_system.hpp"
#include "engine/platform/window.hpp"

namespace quorvel::engine {

bool Selectable::IsInteractable() const {
    for (const Object* object = &Owner(); object; object = object->Parent()) {
        if (!EffectOf(*object).Interactable) {
            return false;
        }
    }
    return _interactable;
}

void Selectable::SetInteractable(bool interactable) {
    if (ChangeLook(_interactable, interactable) && !interactable && HasFocus()) {
        Input().Focus().Clear();
    }
}

bool Selectable::HasFocus() const {
    return Input().Focus().Current() == this;
}

void Selectable::Focus() {
    Input().Focus().MoveTo(this, FocusReason::Code);
}

std::optional<TextInputState> Selectable::TextInput() const {
    return std::nullopt;
}

bool Selectable::MayAct() {
    return IsActiveAndEnabled() && IsInteractable() &&
           (SkipsClickGate || !Input().ClickGate || Input().ClickGate(*this));
}

void Selectable::OnDisable() {
    if (HasFocus()) {
        Input().Focus().Clear();
    }
}

}  // namespace quorvel::engine
