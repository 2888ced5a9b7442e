#include "client/platform/network/downloads.hpp"

#include <fmt/format.h>

#include "client/platform/logging/logging.hpp"
#include "client/platform/network/network_switches.hpp"
#include "client/platform/network/sockets.hpp"
#include "client/platform/scheduling/routines.hpp"
#include "engine/services/web_request.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"

namespace quorvel::Downloads {
namespace {

constexpr std::string_view kArea = "GetHttp";
constexpr int kDisabledDelayMS = 5;
constexpr TimeSpan kProgressInterval = TimeSpan::FromMilliseconds(100);

/// Callers tell being offline from a missing file by these words.
constexpr std::string_view kOffline = "No internet connection";

std::string ReasonOf(const engine::WebResponse& response) {
    const bool neverAnswered = response.Status == 0 && !ContainsText(*response.Error, "SSL cert error");
    return neverAnswered ? fmt::format("{}: {}", kOffline, *response.Error) : *response.Error;
}

/// A text is logged by its length, and its download by no progress lines.
struct Kind {
    std::string_view Area = kArea;
    bool IsText = false;
};

Routine Download(StackRef stackOpt, engine::WebRequest request, std::optional<int> timeoutMS,
                 std::function<void(Bytes)> done, HttpVM::Failure fail, Kind kind) {
    if (kind.IsText) {
        Logging::Log(kind.Area, "Starting url={}", request.Url);
    } else {
        Logging::Log(kind.Area, "GetHttp url={}", request.Url);
    }
    const Stopwatch stopwatch;
    Stopwatch sinceProgress;
    const auto call = engine::SendWebRequest(request);
    do {
        co_yield NextFrame();
        if (const double elapsed = stopwatch.Elapsed().TotalMilliseconds();
            !call->IsDone() && timeoutMS && elapsed > *timeoutMS) {
            Logging::Log(kind.Area, "Timed out after {:.0f}", elapsed);
            call->Abort();
            fail("Timeout");
            co_return;
        }
        if (sinceProgress.Elapsed() >= kProgressInterval) {
            sinceProgress.Restart();
            if (!kind.IsText) {
                Logging::Log("GetHttpCo", "Progress reported at {} bytes={}", call->Progress(), call->BytesReceived());
            }
            WaitDialogVM::ReportProgress(stackOpt, call->Progress());
        }
    } while (!call->IsDone());

    if (const engine::WebResponse& response = *call->Response(); response.Error) {
        Logging::Log(kind.Area, "Requesting {} failed with {}", request.Url, *response.Error);
        fail(ReasonOf(response));
    } else if (kind.IsText) {
        Logging::Log(kind.Area, "Got {}-length string from {}", Utf16Length(AsText(response.Body)), request.Url);
        done(response.Body);
    } else {
        Logging::Log(kind.Area, "Got {} bytes from {}", response.Body.size(), request.Url);
        done(response.Body);
    }
}

void Start(StackRef stackOpt, const std::string& url, std::function<void(Bytes)> done,
           HttpVM::Failure connectionFailure, Limits limits, Kind kind) {
    if (NetworkSwitches::Get().InternetDisabled) {
        TimerVM::Delay("VMManager.GetHttpDisabled", kDisabledDelayMS,
                       std::bind_front(connectionFailure, "Internet Disabled"));
    } else if (!ConfigurationVM::HasServer()) {
        TimerVM::Delay("VMManager.GetHttpNoServer", 0,
                       std::bind_front(connectionFailure, fmt::format("{}: no server is set", kOffline)));
    } else {
        engine::WebRequest request{.Url = url};
        request.MaxResponseBytes = limits.MaxBytes.value_or(request.MaxResponseBytes);
        // The game server serves a map in development to its designer alone, whom the cookie names.
        if (std::optional<engine::WebField> cookie = Sockets::AuthCookieFor(url)) {
            request.Cookies.push_back(std::move(*cookie));
        }
        MyCoroutines::StartCo(Download(stackOpt, std::move(request), limits.TimeoutMS, std::move(done),
                                       std::move(connectionFailure), kind));
    }
}

}  // namespace

void Init() {
    HttpVM::Init({
        .Get = [](StackRef stack, const std::string& url, auto done, auto fail) { GetHttp(stack, url, done, fail); },
        .GetString = GetHttpString,
    });
}

void GetHttp(StackRef stackOpt, const std::string& url, std::function<void(Bytes)> done,
             HttpVM::Failure connectionFailure, Limits limits) {
    Start(stackOpt, url, std::move(done), std::move(connectionFailure), limits, {});
}

void GetHttpString(StackRef stackOpt, const std::string& url, std::function<void(std::string)> done,
                   HttpVM::Failure connectionFailure) {
    Start(stackOpt, url, [done = std::move(done)](const Bytes& bytes) { done(ToValidUtf8(AsText(bytes))); },
          std::move(connectionFailure), {}, {.Area = "GetHttpString", .IsText = true});
}

}  // namespace quorvel::Downloads
