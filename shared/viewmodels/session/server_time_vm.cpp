#include "shared/viewmodels/session/server_time_vm.hpp"

#include <algorithm>
#include <vector>

#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::ServerTimeVM {
namespace {

using SharedUtility::DoubleToString;

constexpr std::string_view kArea = "ServerTimeVM";
constexpr const char* kOffsetKey = "ServerTimeVM2";
constexpr const char* kHistoryKey = "STHist2";
constexpr std::ptrdiff_t kHistoryLength = 10;
constexpr TimeSpan kSlowReply = TimeSpan::FromSeconds(2);
constexpr TimeSpan kLargestHonestSpread = TimeSpan::FromHours(4);

struct State {
    std::optional<double> OffsetMS;
    /// Whether the stored offset was looked for, so that a device that has never heard from the server does not
    /// read its storage at every question about the time.
    bool LookedUp = false;
    bool Manipulated = false;
};

std::optional<double> KnownOffset() {
    State& state = RunState<State>();
    if (!state.OffsetMS && !state.LookedUp && LocalStorageVM::IsInited()) {
        state.OffsetMS = LocalStorageVM::SharedBucket()->Get<float>(kOffsetKey);
        state.LookedUp = true;
    }
    return state.OffsetMS;
}

void SetOffset(double offset) {
    if (KnownOffset() != offset) {
        RunState<State>().OffsetMS = offset;
        LocalStorageVM::SharedBucket()->SetValue(kOffsetKey, static_cast<float>(offset));
    }
}

std::string History() {
    return LocalStorageVM::GetStringOr(*LocalStorageVM::SharedBucket(), kHistoryKey, "");
}

void AddToHistory(double offset) {
    std::vector<double> offsets;
    for (const std::string& piece : SharedUtility::SplitOnChar(History(), ' ')) {
        if (const auto earlier = SharedUtility::TryParseDouble(piece)) {
            offsets.push_back(*earlier);
        }
    }
    offsets.push_back(offset);

    if (const auto [least, most] = std::ranges::minmax(offsets);
        most - least > kLargestHonestSpread.TotalMilliseconds()) {
        LoggingVM::Log(kArea, "Detected MaliciousTimeManipulation.  vals={}",
                       SharedUtility::JoinToStrings(offsets, " "));
        RunState<State>().Manipulated = true;
    }

    offsets.erase(offsets.begin(), offsets.end() - std::min(std::ssize(offsets), kHistoryLength));
    const std::string history = SharedUtility::JoinToStrings(offsets, " ");
    LocalStorageVM::SharedBucket()->SetValue(kHistoryKey, history);
    LoggingVM::Log(kArea, "Setting STHist2 to {}", history);
}

}  // namespace

void Init() {
    ServerTime::SetOffsetSource(KnownOffset);
}

bool Available() {
    return KnownOffset().has_value();
}

double OffsetMS() {
    Assert::Fatal(Available(), "ServerTime not initialized");
    return *KnownOffset();
}

DateTime Now() {
    return TimeZk::Now() + TimeSpan::FromMilliseconds(OffsetMS());
}

DateTime UtcNow() {
    return TimeZk::UtcNow() + TimeSpan::FromMilliseconds(OffsetMS());
}

ServerTime UtcNowST() {
    return Available() ? ServerTime(true, UtcNow()) : ServerTime(false, TimeZk::UtcNow());
}

void GotServerTime(DateTime serverTime, const Stopwatch& roundTrip) {
    const DateTime universal = serverTime.ToUniversalTime();
    const auto elapsed = roundTrip.Elapsed().Ticks() / TimeSpan::TicksPerMillisecond;
    double diff = (universal - TimeZk::UtcNow()).TotalMilliseconds();
    LoggingVM::Log(kArea, "GotServerTime diff={} st={} {} uni={} sw={}", DoubleToString(diff), ToString(serverTime),
                   EnumName(serverTime.Kind()), ToString(universal), elapsed);

    if (roundTrip.Elapsed() > kSlowReply) {
        if (Available()) {
            LoggingVM::Log(kArea, "Ignoring GotServerTime diff={} since elapsed is {}ms", DoubleToString(diff),
                           elapsed);
            return;
        }
        LoggingVM::Log(kArea,
                       "Using delayed GotServerTime since we have nothing better, halving it.  diff={} elapsed={} ms",
                       DoubleToString(diff), elapsed);
        diff /= 2;
    }
    SetOffset(diff);
    AddToHistory(diff);
}

void TryGetServerTime(std::function<void(bool known)> done) {
    Message::GetServerTimeAsync([sent = Stopwatch(), done = std::move(done)](const Reply<DateTime>& reply) {
        if (!reply.Error) {
            GotServerTime(reply.Value, sent);
        }
        if (done) {
            done(Available());
        }
    });
}

bool MaliciousTimeManipulation() {
    return RunState<State>().Manipulated;
}

void ResetMaliciousTimeManipulation() {
    RunState<State>().Manipulated = false;
    ResetHistory();
}

void ResetHistory() {
    if (LocalStorageVM::IsInited()) {
        LocalStorageVM::SharedBucket()->DeleteValue(kHistoryKey);
    }
    LoggingVM::Log(kArea, "Setting STHist2 to ");
}

std::string TimeManipulationDebugInfo() {
    return fmt::format("curr={} sthist={}", DoubleToString(RunState<State>().OffsetMS.value_or(0)), History());
}

std::string DebugString() {
    return Available() ? "Offset in seconds=" + DoubleToString(OffsetMS() / 1000) : "Not set";
}

}  // namespace quorvel::ServerTimeVM

namespace quorvel {

void ServerTimeQuestion::AskUnlessKnown() {
    if (ServerTimeVM::Available() || _asking || (_sinceUnanswered && _sinceUnanswered->Elapsed() < kAskedAgain)) {
        return;
    }
    _asking = true;
    ServerTimeVM::TryGetServerTime(_lifetime.Bind([this](bool known) {
        _asking = false;
        _sinceUnanswered = known ? std::nullopt : std::optional<Stopwatch>(std::in_place);
    }));
}

}  // namespace quorvel
