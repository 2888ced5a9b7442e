#pragma once

#include "shared/foundation/time/date_time.hpp"
#include "shared/foundation/time/time_span.hpp"

// The rules of a game that depend on the time, by a clock that the caller reads. A device reads the server's clock
// through its own, corrected by what the server last told it; the server reads its own.

namespace quorvel {

class GameZk;
struct GamePlayer;

/// How long the game has been waiting, or waiting for one seat, at `now`.
TimeSpan TurnForAt(const GameZk& game, DateTime now);

/// The device's clock corrected to the server's; only a client that has heard the server's time has it.
DateTime CorrectedNow();

/// Whether the seat may be nudged. `readAt` is the server's time when the game was read and `now` the server's time
/// at this moment; on the server both are its own clock.
bool CanNudgeAt(const GamePlayer& seat, const GameZk& game, DateTime playersLastNudge, DateTime readAt, DateTime now);

}  // namespace quorvel
