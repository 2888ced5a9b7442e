#include "client/ui/navigation/event_utility.hpp"

#include "client/ui/animation/panel_animations.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "client/ui/navigation/animate_ui.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "engine/controls/button.hpp"
#include "engine/input/input_system.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"

namespace quorvel::EventUtility {

using namespace engine;

namespace {

/// The log line of the first rule that refuses the event.
std::optional<std::string_view> ReasonToIgnore(const Object& object, bool skipModalRequirement) {
    if (object.IsDestroyed()) {
        return "Ignoring event since object is destroyed";
    }
    const auto* tab = object.GetInParents<IndependentOfStack>() ? nullptr : object.GetInParents<SceneController>();
    if (tab && !skipModalRequirement && tab->ModalContainer().IsActiveSelf() &&
        !object.IsInsideOf(tab->ModalContainer())) {
        return "Ignoring event since modal is up and this isn't in modal";
    }
    if (tab && WaitDialogVM::IsActive(tab->Stack()) && !WaitDialogVM::ActiveWaitDialogIsInvisible(tab->Stack())) {
        return "Ignoring event since wait dialog is up and visible";
    }
    if (object.GetInParents<AnimateUI>()) {
        return "Ignoring event since it's part of an AnimateUI";
    }
    if (object.GetInParents<AnimatingOutIndicator>()) {
        return "Ignoring event since it's part of an AnimatingOutIndicator";
    }
    if (const auto* dialog = object.GetInParents<Dialog>(); dialog && dialog->IsClosing()) {
        return "Ignoring event since it's part of a Dialog that's closing";
    }
    if (tab && tab->Stack().PendingAction()) {
        return "Ignoring event since SceneStack has a pending action";
    }
    return std::nullopt;
}

bool Admit(Selectable& control) {
    const std::string& name = control.Owner().Name();
    const bool isButton = dynamic_cast<Button*>(&control) != nullptr;
    ErrorHandlerVM::SetMarker1(isButton ? "OnClick " + name
                                        : ShortTypeName(typeid(control)) + " OnValueChanged " + name);
    if (!ShouldRespondToEvent(control.Owner(), control.WorksBehindModal)) {
        if (isButton) {
            LoggingVM::Log("SafeOnClick", "Ignoring since ShouldRespondToEvent returned false");
        }
        return false;
    }
    if (isButton && !control.IsSilent) {
        Shell().ButtonTick.Raise("SafeOnClick " + name);
    }
    return true;
}

}  // namespace

void Init() {
    Input().ClickGate = Admit;
}

bool ShouldRespondToEvent(const Object& object, bool skipModalRequirement) {
    const auto reason = ReasonToIgnore(object, skipModalRequirement);
    if (reason) {
        LoggingVM::Log("EventUtility", *reason);
    }
    return !reason;
}

}  // namespace quorvel::EventUtility
