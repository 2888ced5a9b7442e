#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/event.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"

// Throughout, an empty stack means the one in front.
namespace quorvel {

/// An error that nobody caught. The texts are plain.
struct UncaughtError {
    std::string Condition;
    std::string StackTrace;
    std::string Marker1 = ErrorHandlerVM::Marker1();
    std::optional<int> ThreadIDOpt;

    /// Words the exception so that `HandleError` recognises it. `source` goes in front, for the report.
    static UncaughtError From(const std::exception_ptr& error, std::string_view source = {});
};

namespace Logging {

/// Where every uncaught error ends: the known ones are explained to the player, the rest are crashes.
void HandleError(StackRef stack, UncaughtError error);
void HandleError(const std::exception_ptr& error);

}  // namespace Logging

namespace CouldNotConnectDialog {
/// Does nothing while it is open already. `source` is for the log.
void Show(StackRef stack, std::string_view source);
}  // namespace CouldNotConnectDialog

namespace HeavyLoadDialog {
void Show(StackRef stack);
}  // namespace HeavyLoadDialog

namespace ErrorHandler {

/// What the crash dialog shows and does.
struct Crash {
    static constexpr std::string_view TryAgain =
        "Something in Quorvel broke.  You may close this window and try again or you can try re-starting the app.";
    static constexpr std::string_view SubmitLabel =
        "You can submit details about this error to Quorvel, which will help get the problem fixed.  Any help you can "
        "provide towards fixing this problem is greatly appreciated!";

    std::string Details;  ///< Plain text.
    std::string Marker1;
    std::optional<ErrorHandlerVM::OpenGame> GameOpt;

    /// Sends the player's bug report behind a wait dialog and thanks them. `sent` closes the dialog.
    void SubmitReport(StackRef stack, std::string_view comment, Action sent) const;
};

/// The screens' share. A dialog's hook returns the dialog's lifetime; until it is filled a popup stands in.
struct Hooks {
    std::function<LifetimeToken(StackRef, const Crash&)> ShowCrashDialog;
    std::function<LifetimeToken(StackRef, const std::string& title, const std::string& message)> ShowNoticeDialog;
    std::function<StackRef()> FrontStack;
    /// The first game that is open on the stack.
    std::function<std::optional<ErrorHandlerVM::OpenGame>(StackRef)> GameOnStack;
    /// Adds to the device's section of a report: the Idle mode's saves, the choice of 3D maps.
    engine::Event<std::string&> AppendDebugInfo;
};

Hooks& Installed();

/// Adds the device and the log to every report, and takes the errors of the stage and of routines.
void Init();

/// Reports the error and, unless it is a silent one, shows the crash dialog.
void ShowCrash(StackRef stack, UncaughtError error, bool silent = false);

/// Without a server it is only logged, and `contOpt` hears of a failure.
void Report(StackRef stack, const UncaughtError& error, const std::string& extraInfo,
            std::function<void(bool success)> contOpt = {});

/// Fetches what the server has logged of the game's and the player's sockets, and reports it.
void ReportSocketLog(StackRef stack, GameIDType gameID);

void AppendDebugInfo(std::string& report, bool isStartup);
void AppendLog(std::string& report);

}  // namespace ErrorHandler
}  // namespace quorvel
