/*
 * Sends named usage events to the server, each prefixed with the client version, under the
 * player's ID when signed in and under the device token otherwise. `Init` hands `Track` to
 * `AnalyticsVM` before it reports the start, because that report goes through the same facade.
 * Replies come back to `Answered`, and their text may be a command that changes the run state,
 * which later events consult before they are sent.
 */
#include "client/platform/services/analytics.hpp"

#include <fmt/format.h>

#include "client/platform/application/device.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/openers/idle.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/platform/window.hpp"
#include "engine/scene/stage.hpp"
#include "engine/services/device.hpp"
#include "shared/foundation/app/version.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/protocol/messaging/client_platform.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/report_requests.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::Analytics {
namespace {

constexpr std::string_view kArea = "Analytics";
constexpr const char* kFirstStartKey = "FirstStart";

struct State {
    bool TrackingDisabled = false;
    bool StartedIdle = false;
};

// Checked anew for each event, so a "Stop" that arrives during play silences the events after it.
// Nothing here sets the flag back.
bool IsTracking() {
    return ConfigurationVM::HasServer() && !RunState<State>().TrackingDisabled;
}

std::string ModPage(const std::string& page) {
    return fmt::format("{} {}", Version::Current, page);
}

void ProcessResult(const std::string& command) {
    State& state = RunState<State>();
    // Any other text, including an empty one, does nothing. The exchange marks idle as started
    // while testing it, so a second "StartIdle" does not open it again.
    if (command == "Stop") {
        state.TrackingDisabled = true;
    } else if (command == "StartIdle" && !std::exchange(state.StartedIdle, true)) {
        Open::Kelv({});
    }
}

// The senders bind `kind` and `page`, and the reply is added when it arrives. A failed request is
// only logged, as it has no value to act on.
void Answered(std::string_view kind, const std::string& page, const Reply<std::optional<std::string>>& reply) {
    Logging::Log(kArea, "{} for {} complete.  ret={} err={}", kind, page, reply.Value.value_or(""),
                 reply.Error ? ToString(reply.Error->ErrorType) : "null");
    if (reply.Value) {
        ProcessResult(*reply.Value);
    }
}

std::string FirstStartEvent() {
    using namespace engine;
    const ScreenInfo& screen = Stage::Current().Screen();
    return fmt::format("FirstStart  c={} id={} dev={} m={} t={} os={} gr={} wh={}/{} dpi={}",
                       ZkUtility::ClientPlatformString(), Device::UniqueIdentifier(), Device::Name(), Device::Model(),
                       Utility::IsMobile() ? "Handheld" : "Desktop", Device::OperatingSystem(), Graphics::DeviceName(),
                       screen.Size.x, screen.Size.y, screen.Dpi);
}

}  // namespace

void Init() {
    AnalyticsVM::Init(Track);
    const auto bucket = LocalStorageVM::SharedBucket();
    // Only the key's presence counts, not its value.
    if (bucket->ValueExists(kFirstStartKey)) {
        AnalyticsVM::Track("RepeatStart");
    } else {
        // Stored before the event is sent, so a first start whose report fails is not reported as
        // a first start again.
        bucket->SetValue(kFirstStartKey, true);
        // The event text is built when the callback runs, so the screen and graphics values are
        // those of that moment rather than of `Init`.
        ThreadingVM::RunWhileNextFrameDraws([] { AnalyticsVM::Track(FirstStartEvent()); });
    }
}

void Track(const std::string& page) {
    Logging::Log(kArea, "Track: {}{}", page, IsTracking() ? "" : " (disabled)");
    if (SignIn::IsSignedIn()) {
        TrackNormal(page);
    } else {
        TrackAnon(page);
    }
}

void TrackNormal(const std::string& page) {
    if (IsTracking()) {
        // `std::bind_front` keeps its own copy of `page`, since the reply may come after the
        // caller's string is gone.
        Message::AnalyticsAsync(SignIn::CurrentPlayer().ID, ModPage(page), std::bind_front(Answered, "Event", page));
    }
}

void TrackAnon(const std::string& page) {
    if (IsTracking()) {
        Message::AnalyticsAnonAsync(AnalyticsIdentifier(), ModPage(page), std::bind_front(Answered, "AnonEvent", page));
    }
}

std::string AnalyticsIdentifier() {
    return Utility::DeviceToken();
}

}  // namespace quorvel::Analytics
