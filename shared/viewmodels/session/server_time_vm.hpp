#pragma once

#include <functional>
#include <optional>
#include <string>

#include "shared/foundation/core/lifetime.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/server_time.hpp"

/// Countdowns and the Idle mode run on the server's clock. This learns how far the device's clock is from it, keeps
/// that across runs, and notices when the device's clock is being moved about.
namespace quorvel::ServerTimeVM {

/// Lets a `ServerTime` that was taken from the device's clock correct itself.
void Init();

/// Whether the offset is known. `OffsetMS`, `Now` and `UtcNow` throw while it is not.
bool Available();
double OffsetMS();
DateTime Now();
DateTime UtcNow();
ServerTime UtcNowST();

/// Takes one measurement: the time in a reply, and a stopwatch that was started when the request was sent.
void GotServerTime(DateTime serverTime, const Stopwatch& roundTrip);
/// Asks the server for one. `done`, when given, hears once the reply or the failure has come whether the offset is
/// known now.
void TryGetServerTime(std::function<void(bool known)> done = nullptr);

/// Whether recent measurements lie more than four hours apart.
bool MaliciousTimeManipulation();
void ResetMaliciousTimeManipulation();
void ResetHistory();

std::string TimeManipulationDebugInfo();
std::string DebugString();

}  // namespace quorvel::ServerTimeVM

namespace quorvel {

/// What a screen that runs on the server's clock asks while the time is not known: one question at a time, and
/// another a while after one goes unanswered, so that a screen opened offline learns it once the device is online.
/// Called from the screen's regular tick; the replies are dropped once the screen is gone.
class ServerTimeQuestion {
public:
    static constexpr TimeSpan kAskedAgain = TimeSpan::FromSeconds(20);

    /// Asks, unless the time is known or a question is on its way or went unanswered too recently.
    void AskUnlessKnown();

private:
    bool _asking = false;
    std::optional<Stopwatch> _sinceUnanswered;
    Lifetime _lifetime;
};

}  // namespace quorvel
