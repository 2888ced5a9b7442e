#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

/// Message boxes. Messages are rich text; one without a stack shows on whichever is in front.
namespace AlertVM {

inline constexpr float kFontSize = 20;

struct Prompt {
    std::string Message;
    std::vector<std::string> Buttons;
    /// The answer that cannot be taken back, such as "Yes, delete it", which is drawn as a danger.
    std::optional<int> Destructive;
    std::function<void(int button)> Chosen;
    Dictionary<int, std::string> ExternalLinks;  ///< Addresses that buttons open, by the button's index.
};

struct Hooks {
    std::function<void(StackRef, const std::string& message, float fontSize)> ShowPopup;
    std::function<void(StackRef, Prompt)> ShowPrompt;
};

void Init(Hooks hooks);

/// Returns false, so that a check can end with `return DoPopup(...)`.
bool DoPopup(StackRef stack, const std::string& message, float fontSize = kFontSize);
/// Returns false whether or not it showed anything.
bool DoPopupIf(StackRef stack, bool condition, const std::string& message);
void DoPrompt(StackRef stack, std::string message, std::vector<std::string> buttons,
              std::function<void(int button)> chosen, Dictionary<int, std::string> externalLinks = {});
void DoPrompt(StackRef stack, Prompt prompt);

}  // namespace AlertVM

/// The busy overlay of a stack. Waits nest, and each `Start` needs its `Stop` on every path: stop it outside any
/// callback that is bound to a screen's lifetime, or use `During`. On a stack that is gone nothing happens.
namespace WaitDialogVM {

struct Options {
    bool Invisible = false;        ///< Holds back navigation, but shows nothing and lets clicks through.
    std::function<void()> Cancel;  ///< Gives the overlay a cancel button.
    std::string MessageForLog;
};

struct Hooks {
    std::function<void(SceneStackVM&, const std::string& message, const Options&)> Start;
    std::function<void(SceneStackVM&, const std::string& messageForLog)> Stop;
    std::function<void(SceneStackVM&, float fraction)> ReportProgress;
    std::function<bool(SceneStackVM&)> IsActive;
    std::function<bool(SceneStackVM&)> ActiveWaitDialogIsInvisible;
};

void Init(Hooks hooks);

void Start(StackRef stack, const std::string& message, const Options& options = {});
void Stop(StackRef stack, const std::string& messageForLog);
void ReportProgress(StackRef stack, float fraction);
bool IsActive(StackRef stack);
bool ActiveWaitDialogIsInvisible(StackRef stack);

/// Starts a wait now, and wraps a callback so that the wait stops just before it runs:
///
///     Message::FooAsync(auth, WaitDialogVM::During(stack, "Saving...", "Foo", _lifetime.Bind([this](Reply<> r) {})));
template <class Callback>
auto During(StackRef stack, const std::string& message, std::string messageForLog, Callback callback) {
    Start(stack, message, {.MessageForLog = messageForLog});
    return [stack, log = std::move(messageForLog), callback = std::move(callback)](auto&&... args) mutable {
        Stop(stack, log);
        callback(std::forward<decltype(args)>(args)...);
    };
}

}  // namespace WaitDialogVM

}  // namespace quorvel
