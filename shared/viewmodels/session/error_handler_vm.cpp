#include "shared/viewmodels/session/error_handler_vm.hpp"

#include "shared/foundation/app/version.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/messaging/client_platform.hpp"
#include "shared/protocol/requests/report_requests.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel::ErrorHandlerVM {
namespace {

constexpr int kDebugStringLength = 5000;
constexpr int kReportsPerBurst = 5;
constexpr TimeSpan kGapBetweenBursts = TimeSpan::FromSeconds(20);

struct State {
    Hooks Client;
    std::string DebugString;
    Stopwatch SinceLastAttempt;
    int ReportsInBurst = 0;
};

std::int64_t TickCount() {
    return TimeZk::Monotonic().Ticks() / TimeSpan::TicksPerMillisecond;
}

std::string Describe(const OpenGame& game) {
    std::string text = fmt::format("SPE={}\n", game.SinglePlayer ? "Yes" : "No");
    if (const auto& details = game.DetailsOpt) {
        text += fmt::format("GameID={}\nNumberOfTurns={}\n", details->ID, details->NumberOfTurns);
        text += game.SettingsOpt ? fmt::format("MapID={}\n", game.SettingsOpt->MapID) : "";
    } else {
        text += "Active game has no details\n";
    }
    if (const auto& settings = game.SettingsOpt) {
        return text + fmt::format("TemplateID={}\n", settings->TemplateID ? settings->TemplateID->ToString() : "");
    }
    return text + "Active game has no settings\n";
}

/// Every attempt prolongs the burst, so an error that repeats for ever is reported only five times.
bool AdmitReport() {
    auto& state = RunState<State>();
    if (state.SinceLastAttempt.Elapsed() > kGapBetweenBursts) {
        state.ReportsInBurst = 0;
    }
    state.SinceLastAttempt.Restart();
    if (state.ReportsInBurst == kReportsPerBurst) {
        return false;
    }
    ++state.ReportsInBurst;
    return true;
}

}  // namespace

void Init(Hooks hooks) {
    RunState<State>().Client = std::move(hooks);
}

const std::string& Marker1() {
    return Breadcrumb::Get();
}

void SetMarker1(std::string_view step) {
    Breadcrumb::Set(step);
}

void RecordDebugString(std::string_view message) {
    LoggingVM::Log("RecordDebugString", message);
    std::string& text = RunState<State>().DebugString;
    text += fmt::format("{} t={}: {}\n", ToString(TimeZk::Now()), TickCount(), message);
    if (const int excess = Utf16Length(text) - kDebugStringLength; excess > 0) {
        text.erase(0, Utf16Prefix(text, excess).size());
    }
}

const std::string& GetDebugString() {
    return RunState<State>().DebugString;
}

std::string DebugInfo(const std::optional<OpenGame>& gameOpt, std::string_view marker1) {
    std::string text =
        fmt::format("TickCount: {}\nMarker1: {}\nClient: {}\nServerTime: {}\nVersion: {}\n", TickCount(), marker1,
                    ZkUtility::ClientPlatformString(), ServerTimeVM::DebugString(), Version::Current);
    // Before the client is configured nothing of the player or the game can be trusted yet.
    if (ConfigurationVM::IsInited()) {
        if (const Player* player = SignIn::CurrentPlayerOpt()) {
            text += fmt::format("PlayerID={}\nName={}\n", player->ID, player->Name.value_or(""));
        }
        if (gameOpt) {
            text += Describe(*gameOpt);
        }
    }

    const Hooks& client = RunState<State>().Client;
    if (client.AppendExtraDebugInfoOpt) {
        client.AppendExtraDebugInfoOpt(text);
    }
    text += "\n\n" + GetDebugString() + "\n";
    if (client.AppendClientLogOpt) {
        text += "\n\n";
        client.AppendClientLogOpt(text);
    }
    return text;
}

void ReportError(const Report& report, std::function<void(bool success)> contOpt) {
    if (!AdmitReport()) {
        return;
    }
    std::string details;
    std::string email;
    std::optional<GameIDType> gameID;
    try {
        details = DebugInfo(report.GameOpt, report.Marker1);
        email = ConfigurationVM::IsInited() ? SignIn::Email() : "NotAvailable";
        if (report.GameOpt && report.GameOpt->DetailsOpt) {
            gameID = report.GameOpt->DetailsOpt->ID;
        }
    } catch (const std::exception& error) {
        details += fmt::format("Error building extra info: {}\n\n", SharedUtility::FormatException(error));
    }

    Message::ReportClientExceptionAsync(
        email, report.ErrorMsg, report.StackTrace, gameID, details + report.ExtraReport + "\n", report.Platform,
        std::string(Version::Current), [contOpt = std::move(contOpt)](const Reply<>& reply) {
            LoggingVM::Log("ErrorHandlerVM", "ReportClientException returned.  Success={}",
                           LoggingVM::Bool(!reply.Error));
            if (contOpt) {
                contOpt(!reply.Error);
            }
        });
    RecordDebugString(fmt::format("Sent error at {}: {}", TickCount(), report.ErrorMsg));
}

}  // namespace quorvel::ErrorHandlerVM
