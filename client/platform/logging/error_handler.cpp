/*
 * Turns uncaught errors into reports and dialogs. Init connects the stage and the routines to
 * LogUncaught, which passes an error to the log instead of opening anything itself. ShowCrash
 * reports an error first and then, unless it is silent, ends a running wait and opens the crash
 * dialog. The dialogs' lifetime tokens and the hooks that the screens fill are kept in RunState,
 * so a later call can see that a dialog is still up. Where a dialog's hook is not filled, a popup
 * is used.
 */
#include "client/platform/logging/error_handler.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "client/platform/logging/logging.hpp"
#include "client/platform/scheduling/routines.hpp"
#include "engine/scene/stage.hpp"
#include "shared/foundation/app/version.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/protocol/messaging/client_platform.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/report_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

constexpr std::string_view kDialogArea = "ErrorHandlerDialog";

constexpr const char* kCouldNotConnect =
    "Quorvel could not connect to the Quorvel servers.  Please check your internet connection and try again.  If "
    "problems persist, please try again later.";
constexpr const char* kNoServer =
    "This needs a connection to a Quorvel server, and none has been set up.  Single-player games work without one.";
constexpr const char* kHeavyLoad =
    "Sorry, Quorvel's servers are having a hard time keeping up!  Please try again. If the problem persists, please "
    "try back later.";

/// Errors that are only reported: the game's own quiet ones, and the platform's that the player can do nothing about
/// and that do no harm to the game.
constexpr std::string_view kSilentMessages[] = {
    "SilentException",
    "Stale touch detected",
    "Failed to compute intersection between camera ray and reference plane",
    "Unable to acquire context: EGL_BAD_ALLOC",
    "Unable to acquire context: EGL_BAD_NATIVE_WINDOW",
    "Unable to acquire context: EGL_BAD_SURFACE",
    "from rebuild list while we are already inside a rebuild loop",
    "Failed to create window surface: EGL_BAD_ALLOC",
    "new_app",
    "method_ids[i] || method.optional",
};

// The words may stand anywhere in the condition; the stack trace is not searched.
bool IsSilent(const UncaughtError& error) {
    return std::ranges::any_of(kSilentMessages,
                               [&](std::string_view words) { return ContainsText(error.Condition, words); });
}

/// There is at most one of each.
struct OpenDialogs {
    LifetimeToken Crash;
    LifetimeToken CouldNotConnect;
    LifetimeToken HeavyLoad;
};

// The token is passed by reference from the run's OpenDialogs, so storing the new dialog's
// lifetime in it is what makes later calls return early. The popup gets no title, so a message
// must make sense without one.
void ShowNotice(LifetimeToken& open, StackRef stack, const std::string& title, const std::string& message) {
    if (open.Alive()) {
        return;
    }
    if (const auto& show = ErrorHandler::Installed().ShowNoticeDialog) {
        open = show(stack, title, message);
    } else {
        AlertVM::DoPopup(stack, message);
    }
}

// Gives nothing for an empty stack or while the hook is unfilled, so an error can still be
// reported without a game.
std::optional<ErrorHandlerVM::OpenGame> GameOn(StackRef stack) {
    const auto& find = ErrorHandler::Installed().GameOnStack;
    return find && stack ? find(stack) : std::nullopt;
}

void LaunchCrashDialog(StackRef stack, const UncaughtError& error) {
    using ErrorHandler::Crash;
    LifetimeToken& open = RunState<OpenDialogs>().Crash;
    // ShowCrash calls Report before it comes here, so skipping a second dialog does not skip the
    // report.
    if (open.Alive()) {
        Logging::Log(kDialogArea, "Skipping error handler dialog since it's already up.  Message={}", error.Condition);
        return;
    }
    Logging::Log(kDialogArea, "Launching error handler dialog for: {}", error.Condition);
    if (const auto& show = ErrorHandler::Installed().ShowCrashDialog) {
        // The game is looked up now and kept in the Crash, so a report that the player submits
        // later still describes the moment of the error.
        open = show(stack, Crash{error.Condition + "\n" + error.StackTrace, error.Marker1, GameOn(stack)});
    } else if (stack) {
        // The condition is plain text and may contain characters that mean something in markup,
        // hence Literal.
        AlertVM::DoPopup(stack, fmt::format("{}\n\n{}", Crash::TryAgain, RichTextUtility::Literal(error.Condition)));
    }
}

/// The frame must get to its end before a dialog opens, so these errors take the way through the log.
void LogUncaught(const std::exception_ptr& thrown, std::string_view source) {
    const UncaughtError error = UncaughtError::From(thrown, source);
    Logging::OnEngineLogMessage(error.Condition, error.StackTrace, Logging::Level::Exception);
}

using SocketLog = Reply<std::optional<std::vector<std::string>>>;

// A blank line ends the section, which keeps the two apart when ReportSocketLog joins them.
std::string Section(std::string_view title, SocketLog& log) {
    std::string text = fmt::format("{}\n", title);
    for (const std::string& line : log.Require()) {
        text += line + "\n";
    }
    return text + "\n";
}

}  // namespace

void CouldNotConnectDialog::Show(StackRef stack, std::string_view source) {
    LifetimeToken& open = RunState<OpenDialogs>().CouldNotConnect;
    Logging::Log("CouldNotConnectDialog", "Showing CNC dialog.  source={}, active={}", source,
                 LoggingVM::Bool(open.Alive()));
    // Without a server there is no connection for the player to check, so the message is a
    // different one.
    ShowNotice(open, stack, "Could not connect", ConfigurationVM::HasServer() ? kCouldNotConnect : kNoServer);
}

void HeavyLoadDialog::Show(StackRef stack) {
    ShowNotice(RunState<OpenDialogs>().HeavyLoad, stack, "The servers are busy", kHeavyLoad);
}

namespace ErrorHandler {

void Crash::SubmitReport(StackRef stack, std::string_view comment, Action sent) const {
    Message::ReportBugAsync(
        SignIn::Email(), SignIn::PlayerIDOrNull(), ZkUtility::ClientPlatform(),
        fmt::format("VantorError {}", Version::Current), fmt::format("{}\n\n{}\n", comment, Details),
        ErrorHandlerVM::DebugInfo(GameOpt, Marker1),
        WaitDialogVM::During(stack, "Reporting bug...", "EndReportBug", [stack, sent](const Reply<>& reply) {
            // An error has to leave the callback here; otherwise the player would be thanked, and
            // the dialog closed through `sent`, for a report that failed.
            reply.ThrowIfError();
            AlertVM::DoPopup(stack, "Thank you for reporting the error and helping to make Quorvel better!");
            sent();
        }));
}

Hooks& Installed() {
    return RunState<Hooks>();
}

void Init() {
    ErrorHandlerVM::Init({
        .AppendExtraDebugInfoOpt = [](std::string& report) { AppendDebugInfo(report, false); },
        .AppendClientLogOpt = AppendLog,
    });
    engine::Stage::Current().OnError = [](const std::exception_ptr& error) { LogUncaught(error, {}); };
    MyCoroutines::SetErrorHandler([](const std::string& condition, const std::exception_ptr& error) {
        // What stands before the first colon and blank becomes the source: "Fade: bad index" gives
        // "Fade: ". If there is none, find returns npos, substr takes the whole condition, and the
        // colon and blank are added to that.
        LogUncaught(error, condition.substr(0, condition.find(": ")) + ": ");
    });

    ThreadingVM::RunWhileNextFrameDraws([] {
        std::string device;
        AppendDebugInfo(device, true);
        Logging::Log("ErrorHandler", "Inited.  DebugInfo={}", device);
    });
}

void ShowCrash(StackRef stack, UncaughtError error, bool silent) {
    silent = silent || IsSilent(error);
    if (silent) {
        // This comes after IsSilent has read the condition and before Report, so the mark is part
        // of what is logged and sent.
        error.Condition.insert(0, "(silent) ");
    }
    Report(stack, error, "ThreadIDOpt=" + (error.ThreadIDOpt ? std::to_string(*error.ThreadIDOpt) : ""));
    // A silent error leaves before the wait is stopped, so a wait dialog that is open stays open.
    if (silent) {
        Logging::Log(kDialogArea, "Not showing since it's a silent error");
        return;
    }
    // Whatever failed will never stop the wait that it may have started.
    if (WaitDialogVM::IsActive(stack)) {
        WaitDialogVM::Stop(stack, "ErrorHandlerGlobalStop");
    }
    LaunchCrashDialog(stack, error);
}

void Report(StackRef stack, const UncaughtError& error, const std::string& extraInfo,
            std::function<void(bool success)> contOpt) {
    Logging::Log("ErrorHandler", "Reporting error: {} stack={}", error.Condition, error.StackTrace);
    if (ConfigurationVM::HasServer()) {
        ErrorHandlerVM::ReportError({.ErrorMsg = error.Condition,
                                     .StackTrace = error.StackTrace,
                                     .ExtraReport = extraInfo,
                                     .Platform = std::string(ZkUtility::ClientPlatformString()),
                                     .Marker1 = error.Marker1,
                                     .GameOpt = GameOn(stack)},
                                    std::move(contOpt));
    } else if (contOpt) {
        // Here the callback runs before Report returns, so a caller must have everything it needs
        // in place before the call.
        contOpt(false);
    }
}

void ReportSocketLog(StackRef stack, GameIDType gameID) {
    // Marker1 is filled by its default when this is built, so it belongs to the moment of the
    // request and not to that of the replies.
    const UncaughtError subject{"ReportSocketLog"};
    // The second request starts inside the first one's callback, so the game's section is finished
    // before the player's is added to it. The lambdas copy what they use, because this function
    // may have returned by the time a reply comes.
    Message::GetSocketLogGameAsync(SignIn::AuthOpt(), gameID, [=](SocketLog ofGame) {
        const std::string text = Section("ServerGameSocketLog:", ofGame);
        Message::GetSocketLogAsync(SignIn::AuthOpt(), [=](SocketLog ofPlayer) {
            Report(stack, subject, text + Section("ServerSocketLog:", ofPlayer));
        });
    });
}

}  // namespace ErrorHandler
}  // namespace quorvel
