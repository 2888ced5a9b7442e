/*
 * Answers questions about the device and its window, names this installation, keeps the screen
 * awake and gives pulsing effects their clock. The token and the state of the screen timeout last
 * between calls in one DeviceState, fetched through RunState. Suspending and releasing the timeout
 * share a counter, which a delayed callback checks before it lets the screen sleep. Cycle is built
 * on TickCount and so follows the same monotonic clock.
 */
#include "client/platform/application/device.hpp"

#include <cstdlib>
#include <limits>

#include "client/platform/application/app_state.hpp"
#include "client/platform/application/debug_switches.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/loop/frame_loop.hpp"
#include "engine/services/clipboard.hpp"
#include "engine/services/device.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::Utility {
namespace {

constexpr auto kTokenKey = "AnalyticsID";
constexpr std::size_t kShortestFingerprint = 5;
constexpr int kScreenSleepDelayMs = 2000;

struct DeviceState {
    std::optional<std::string> Token;
    bool SuspendingScreenTimeout = false;
    int ScreenTimeoutIdentity = 4;
};

// A stored value that is not a string counts as missing, and a new token is written over it.
std::string LoadOrMakeToken() {
    const auto bucket = LocalStorageVM::SharedBucket();
    const auto stored = bucket->GetValueSync(kTokenKey);
    if (stored && std::holds_alternative<std::string>(*stored)) {
        return std::get<std::string>(*stored);
    }
    const std::string token = RandomUtility::GenerateToken(8, 10, true);
    bucket->SetValue(kTokenKey, token, true);
    return token;
}

void LetScreenSleep(int id) {
    // Each change of the suspension takes a new id, so a timer acts only if nothing has changed
    // since it was started. From the initial 4, suspending gives 5, releasing starts a timer with
    // 6, and suspending again within two seconds gives 7; the timer then compares 6 with 7 and
    // leaves the screen awake.
    if (const int current = RunState<DeviceState>().ScreenTimeoutIdentity; id != current) {
        LoggingVM::Log("ScreenTimeout", "Ignoring callback since id={} and identity={}", id, current);
        return;
    }
    LoggingVM::Log("ScreenTimeout", "Setting to SystemSetting id={}", id);
    engine::Device::KeepScreenAwake(false);
}

}  // namespace

bool IsMobile() {
    return App().Profile.IsMobile();
}

bool CanRotate() {
    return IsMobile();
}

std::string OrientationName(ScreenOrientation orientation) {
    return EnumName(orientation);
}

ScreenOrientation OrientationOf(engine::Vector2Int screenSize) {
    // A square screen counts as landscape, since the height must be strictly greater.
    return screenSize.y > screenSize.x ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
}

ScreenOrientation CurrentOrientation() {
    return OrientationOf(engine::FrameLoop::Current().Window().Screen().Size);
}

void SetOrientation(ScreenOrientation orientation) {
    LoggingVM::Log("ScreenOrientation", "Asked for {}; this window cannot turn, so it stays {}",
                   OrientationName(orientation), OrientationName(CurrentOrientation()));
}

bool Supports32BitVertices() {
    if (const JsonValue* forced = DebugSettings::Find("Supports32BitVertices")) {
        return JsonValueUtility::AsBoolOrThrow(*forced);
    }
    return !ContainsIgnoreCase(engine::Graphics::DeviceName(), "mali-400");
}

std::string DeviceToken() {
    auto& token = RunState<DeviceState>().Token;
    if (!token) {
        token = LoadOrMakeToken();
    }
    return *token;
}

std::optional<std::string> FingerprintOpt() {
    std::string identifier = engine::Device::UniqueIdentifier();
    return identifier.size() < kShortestFingerprint ? std::nullopt : std::optional(std::move(identifier));
}

void SuspendScreenTimeout(bool suspend) {
    auto& state = RunState<DeviceState>();
    // Calls are not counted: a repeated value returns here, so one release ends any number of
    // suspensions, and a repeated release starts no second timer.
    if (std::exchange(state.SuspendingScreenTimeout, suspend) == suspend) {
        return;
    }
    const int id = ++state.ScreenTimeoutIdentity;
    LoggingVM::Log("ScreenTimeout", "Suspending screen={} id={}", LoggingVM::Bool(suspend), id);
    if (suspend) {
        engine::Device::KeepScreenAwake(true);
    } else {
        TimerVM::Delay("SuspendScreenTimeout-DontPauseTests", kScreenSleepDelayMs, [id] { LetScreenSleep(id); });
    }
}

int TickCount() {
    const auto milliseconds = TimeZk::Monotonic().Ticks() / TimeSpan::FromMilliseconds(1).Ticks();
    // The mask keeps the low 31 bits, so 2147483647 is followed by 0 and not by a negative number.
    return static_cast<int>(milliseconds & std::numeric_limits<int>::max());
}

float Cycle(int periodMs, int offsetMs) {
    if (periodMs <= 0) {
        return 0;
    }
    // The sum is made in 64 bits so that a large offset cannot overflow. A negative phase may drop
    // its sign because the wave is symmetric: with a period of 1000, -300 becomes 300 and gives
    // 0.6, just as a phase of 700 would.
    const auto phase = std::abs((std::int64_t{TickCount()} + offsetMs) % periodMs);
    const float halves = 2 * static_cast<float>(phase) / static_cast<float>(periodMs);
    return halves <= 1 ? halves : 2 - halves;
}

void CopyToClipboard(const std::string& text) {
    engine::Clipboard::SetText(text);
    LoggingVM::Log("Utility", "Copied {} to clipboard", Utf16Length(text));
}

}  // namespace quorvel::Utility
