/*
 * Tournament enums stored at fixed widths, where zero is the first name of each, and a
 * compile-time test that holds for both elimination types and fails for RoundRobin.
 */
#pragma once

#include <cstdint>

namespace quorvel {

enum class TournamentType : std::uint8_t { SingleElimination, DoubleElimination, RoundRobin };
enum class TournamentState : std::uint8_t { WaitingForPlayers, Playing, Finished, Cancelled };
enum class TournamentPlayerState : std::int32_t { Invited, Playing, Declined, Removed };
enum class OpenTournamentEnum : std::uint8_t { Closed, Open, OpenSecret };

constexpr bool IsElimination(TournamentType type) {
    return type == TournamentType::SingleElimination || type == TournamentType::DoubleElimination;
}

}  // namespace quorvel
