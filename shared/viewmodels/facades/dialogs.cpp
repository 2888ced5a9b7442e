/*
 * Passes popups, prompts and busy overlays from the view-models to whatever interface registered
 * its hooks. Both Init functions have to run early: the alert calls use their hooks without a
 * test, whereas the wait calls do nothing when a hook is empty.
 */
#include "shared/viewmodels/facades/dialogs.hpp"

#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"

namespace quorvel {

namespace AlertVM {

void Init(Hooks hooks) {
    // This Hooks is a different type from the one in WaitDialogVM, so each namespace has its own
    // slot in RunState.
    RunState<Hooks>() = std::move(hooks);
}

bool DoPopup(StackRef stack, const std::string& message, float fontSize) {
    LoggingVM::Log("AlertVM", "DoPopup: {}", message);
    RunState<Hooks>().ShowPopup(stack, message, fontSize);
    return false;
}

bool DoPopupIf(StackRef stack, bool condition, const std::string& message) {
    return condition && DoPopup(stack, message);
}

void DoPrompt(StackRef stack, std::string message, std::vector<std::string> buttons,
              std::function<void(int button)> chosen, Dictionary<int, std::string> externalLinks) {
    // Destructive is left unset here, so a prompt with a dangerous button has to use the overload
    // that takes a Prompt.
    DoPrompt(stack, {.Message = std::move(message),
                     .Buttons = std::move(buttons),
                     .Chosen = std::move(chosen),
                     .ExternalLinks = std::move(externalLinks)});
}

void DoPrompt(StackRef stack, Prompt prompt) {
    LoggingVM::Log("AlertVM", "DoPrompt: {}", prompt.Message);
    RunState<Hooks>().ShowPrompt(stack, std::move(prompt));
}

}  // namespace AlertVM

namespace WaitDialogVM {
namespace {

// The member pointer selects which hook to run. With an empty hook or no stack the result is
// `Result()`, so IsActive answers false and Start simply returns.
template <class Result, class... Parameters>
Result Call(std::function<Result(SceneStackVM&, Parameters...)> Hooks::*member, StackRef stack, const auto&... args) {
    const auto& hook = RunState<Hooks>().*member;
    return hook && stack ? hook(*stack.Get(), args...) : Result();
}

}  // namespace

void Init(Hooks hooks) {
    RunState<Hooks>() = std::move(hooks);
}

void Start(StackRef stack, const std::string& message, const Options& options) {
    Call(&Hooks::Start, stack, message, options);
}

void Stop(StackRef stack, const std::string& messageForLog) {
    Call(&Hooks::Stop, stack, messageForLog);
}

void ReportProgress(StackRef stack, float fraction) {
    Call(&Hooks::ReportProgress, stack, fraction);
}

bool IsActive(StackRef stack) {
    return Call(&Hooks::IsActive, stack);
}

bool ActiveWaitDialogIsInvisible(StackRef stack) {
    return Call(&Hooks::ActiveWaitDialogIsInvisible, stack);
}

}  // namespace WaitDialogVM

}  // namespace quorvel
