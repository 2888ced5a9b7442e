#include <fmt/format.h>

#include "client/platform/logging/error_handler.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/openers/account.hpp"
#include "client/platform/openers/games.hpp"
#include "client/platform/storage/local_storage.hpp"
#include "engine/platform/stack_trace.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/foundation/errors/server_refusals.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/model/mods/script_error.hpp"
#include "shared/viewmodels/caches/vision_cache.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"

// Errors arrive as text, since many have been through the log, so they are recognised by their words.
namespace quorvel {
namespace {

constexpr std::string_view kForThePlayer = "UserConsumeableException: ";

constexpr const char* kBadCertificate =
    "Quorvel got a certificate error when attempting to contact the server.  Please check that your device has the "
    "correct date and time set, then try again.";
constexpr const char* kDiskFull =
    "Your device has run out of space.  Please delete some data or apps to free up some storage.";
constexpr const char* kAuthFailed =
    "Could not authenticate.  This can happen if you changed your e-mail address or password recently.  Please sign "
    "out and back in.";
constexpr const char* kOutOfDate =
    "Please update to the latest version of the Quorvel app.  The server has detected that your client is out of "
    "date, or you're trying to use a feature that only exists in new versions of the client.";
constexpr const char* kCorruptMessage =
    "Quorvel is having trouble communicating with the Quorvel server.  It's possible that a proxy, your network, ISP, "
    "or software on your computer is interefering with the communication.  Please verify your internet connection and "
    "try again.";
constexpr const char* kCouldNotSave =
    "Quorvel could not save its data to your local device.  Check that you're not out of space and that your device "
    "storage is functioning properly.";
constexpr const char* kMapNotProcessed =
    "Sorry, this map hasn't been processed for Vantor yet.  Please try back later.";
constexpr const char* kMapDownloadFailed =
    "Map download failed.  Please check your internet connection and try again.\n\nError message: ";

bool MentionsAny(std::string_view text, std::initializer_list<std::string_view> words) {
    return std::ranges::any_of(words, [&](std::string_view word) { return ContainsText(text, word); });
}

/// What the platform's audio, input and drawing layers report now and then without anything being wrong: nobody is
/// told of these, and nothing is sent.
constexpr std::string_view kHarmlessMessages[] = {
    "Failed to create device file",
    "Screen position out of view frustum",
    "Out of free touches",
    "Invalid event type!",
    "<RI.Hid> Failed to get preparsed data",
    "FCM buffer verification failed",
    "premature end of a FCM message buffer",
    "Messaging already shut down",
    "Unknown shader channel count",
    "Failed to suggest bindings for interaction profile",
};

bool IsServerError(std::string_view condition, std::initializer_list<ErrorTypes> types) {
    return std::ranges::any_of(types, [&](ErrorTypes type) {
        // With the blank, so that one type's name is not found at the start of another's.
        return ContainsText(fmt::format("{} ", condition), fmt::format("Quorvel Server returned {} ", ToString(type)));
    });
}

bool IsModError(const UncaughtError& error) {
    return IsServerError(error.Condition, {ErrorTypes::ModFailed, ErrorTypes::ModContainerTimeout}) ||
           MentionsAny(error.Condition + error.StackTrace, {"ScriptRuntimeException", "SyntaxErrorException"});
}

constexpr std::string_view kServerReturned = "Quorvel Server returned ";

/// The refusals that players meet most, in the player's words.
constexpr std::pair<ErrorTypes, const char*> kRefusalWords[] = {
    {ErrorTypes::NotInClan, "You are not a member of this clan any more."},
    {ErrorTypes::NotInGame, "Only the players of this game can open it while it is under way."},
    {ErrorTypes::MustBeClanManager, "Only the clan's managers can do that."},
    {ErrorTypes::PermissionDenied, "You don't have permission to do that."},
    {ErrorTypes::ArgumentError, "The server could not accept that request."},
};

/// "NotInClan" as "Not in clan".
std::string NameInWords(std::string_view name) {
    std::string words;
    for (const char c : name) {
        if (c >= 'A' && c <= 'Z' && !words.empty()) {
            words += ' ';
            words += static_cast<char>(c - 'A' + 'a');
        } else {
            words += c;
        }
    }
    return words;
}

/// The server's reason for a refusal that no rule explains: the words it sent, else the refusal's own. Nothing
/// for an error that is no refusal: an error the server did not expect, or a reply that could not be read.
std::optional<std::string> RefusalReason(std::string_view condition) {
    const std::size_t start = condition.find(kServerReturned);
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = condition.substr(start + kServerReturned.size());
    rest = rest.substr(0, std::min(rest.find(" Stack="), rest.find('\n')));
    const std::string_view name = rest.substr(0, rest.find(' '));
    // A newer server's refusal arrives as a number, and is still a refusal.
    const std::optional<ErrorTypes> type = ParseEnumName<ErrorTypes, 768>(name);
    if (name.empty() || type == ErrorTypes::ServerError || type == ErrorTypes::IncompleteMessage) {
        return std::nullopt;
    }
    if (const std::size_t extra = rest.find(" x="); extra != std::string_view::npos) {
        return std::string(rest.substr(extra + 3));
    }
    for (const auto& [known, words] : kRefusalWords) {
        if (known == type) {
            return words;
        }
    }
    return fmt::format("The server refused: {}.", NameInWords(name));
}

void FreeMemory(StackRef stack) {
    if (LocalStorage::SaveMapsOnDisk()) {
        LocalStorage::SetSaveMapsOnDisk(false);
        AlertVM::DoPopup(
            stack, "Sorry, your device has run out of memory.  We have disabled map caching to try and free up memory");
    } else {
        AlertVM::DoPopup(stack, "Sorry, your device has run out of memory.");
    }
    VisionCacheManager::ClearMemory();
}

/// Tells the player of an error that has an explanation, and returns whether it has one. The order matters: a refused
/// certificate, for one, is also a failure to connect.
bool Explain(StackRef stack, const UncaughtError& error) {
    const std::string& condition = error.Condition;
    using enum ErrorTypes;
    if (IsServerError(condition, {YouAreSuspended})) {
        Open::Suspended(stack);
    } else if (const auto refusal = IsServerError(condition, {DenialOfService, ServerError})
                                        ? ServerRefusals::ForThePlayer(condition)
                                        : std::nullopt) {
        // Too many attempts, or an error the server did not expect, of which it tells only the ticket.
        AlertVM::DoPopup(stack, RichTextUtility::Literal(*refusal));
    } else if (MentionsAny(condition, {"SSL CA certificate error", "SSL cert error"})) {
        AlertVM::DoPopup(stack, kBadCertificate);
    } else if (condition.starts_with(kForThePlayer)) {
        AlertVM::DoPopup(stack, RichTextUtility::Literal(condition.substr(kForThePlayer.size())));
    } else if (IsModError(error)) {
        Open::ServerModError(stack, condition);
    } else if (MentionsAny(condition, {"IOException: Disk full", "Arg_InsufficientSpace", "Disk full. Path"})) {
        AlertVM::DoPopup(stack, kDiskFull);
    } else if (IsServerError(condition, {AuthFailed})) {
        AlertVM::DoPopup(stack, kAuthFailed);
    } else if (IsServerError(condition, {CouldNotConnect}) ||
               ContainsText(condition, "Software caused connection abort")) {
        CouldNotConnectDialog::Show(stack, "Logging");
    } else if (IsServerError(condition, {ClientOutOfDate})) {
        AlertVM::DoPopup(stack, kOutOfDate);
    } else if (MentionsAny(condition, {"OutOfMemoryException", "Out of memory"})) {
        FreeMemory(stack);
    } else if (IsServerError(condition, {TransactionRetryTimeout, OutOfMemory, ServerTimeout})) {
        HeavyLoadDialog::Show(stack);
    } else if (ContainsText(condition, "CorruptMessageException")) {
        WaitDialogVM::Stop(stack, "CorruptMessageException");
        AlertVM::DoPopup(stack, kCorruptMessage);
    } else if (ContainsText(condition, "UnauthorizedAccessException: Access to the path")) {
        AlertVM::DoPopup(stack, kCouldNotSave);
    } else if (IsServerError(condition, {VisionMissing})) {
        AlertVM::DoPopup(stack, ContainsText(condition, "404 Not Found")
                                    ? kMapNotProcessed
                                    : kMapDownloadFailed + RichTextUtility::Literal(condition));
    } else if (const auto reason = RefusalReason(condition)) {
        // A refusal is the server's answer to what the player asked, never a fault of the game.
        AlertVM::DoPopup(stack, RichTextUtility::Literal(*reason));
    } else {
        return false;
    }
    return true;
}

std::string ConditionOf(const std::exception& error) {
    if (dynamic_cast<const ScriptError*>(&error) || dynamic_cast<const ScriptErrorDetails*>(&error)) {
        return fmt::format("ScriptRuntimeException: {}", error.what());
    }
    if (dynamic_cast<const UserConsumeableException*>(&error)) {
        return fmt::format("{}{}", kForThePlayer, error.what());
    }
    if (dynamic_cast<const std::bad_alloc*>(&error)) {
        return "OutOfMemoryException";
    }
    return SharedUtility::ExceptionText(error);
}

}  // namespace

UncaughtError UncaughtError::From(const std::exception_ptr& error, std::string_view source) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        const std::string condition = ConditionOf(thrown);
        return {fmt::format("{}{}", condition.starts_with(kForThePlayer) ? "" : source, condition),
                SharedUtility::ReportException(thrown).StackTrace};
    } catch (...) {
        return {fmt::format("{}{}", source, SharedUtility::FormatException(error))};
    }
}

void Logging::HandleError(StackRef stack, UncaughtError error) {
    if (error.StackTrace.find_first_not_of(" \t\r\n") == std::string::npos) {
        // Where the error was found is better than nothing when it came without its own calls.
        if (const std::string here = engine::CurrentStackTrace(1); !here.empty()) {
            error.StackTrace = "FromDiag: " + here;
        }
    }
    if (std::ranges::any_of(kHarmlessMessages,
                            [&](std::string_view words) { return ContainsText(error.Condition, words); })) {
        return;
    }
    if (const auto& front = ErrorHandler::Installed().FrontStack; !stack) {
        stack = front ? front() : StackRef();
    }
    if (!Explain(stack, error)) {
        ErrorHandler::ShowCrash(stack, std::move(error));
    }
}

void Logging::HandleError(const std::exception_ptr& error) {
    HandleError({}, UncaughtError::From(error));
}

}  // namespace quorvel
