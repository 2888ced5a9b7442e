#pragma once

#include "client/platform/openers/opener.hpp"

namespace quorvel {
class LiveVM;
}  // namespace quorvel

/// The dialogs of an open game, over its screen: `Open::GameStatistics(Stack(), vm, false)`. The game is passed by
/// reference to a forward declaration, to keep this header light.
namespace quorvel::Open {

inline constexpr Opener<LiveVM&, int /*defenders*/> AttackAnalysis{"Attack analysis"};

inline constexpr Opener<LiveVM&, bool /*goToGraphs*/> GameStatistics{"The statistics"};

inline constexpr Opener<LiveVM&> VoteToEnd{"Voting to end the game"};

inline constexpr Opener<LiveVM&> OtherPlayersCards{"Other players' cards"};

inline constexpr Opener<LiveVM&> MoveOrder{"The move order"};

/// Opens the autopilot's panel, or closes it when it is open.
inline constexpr Opener<LiveVM&> Autopilot{"The autopilot"};

inline constexpr Opener<LiveVM&> EndOfGame{"The end of the game"};

inline constexpr Opener<LiveVM&> GameSummary{"The game's summary"};

}  // namespace quorvel::Open
