/*
 * Works out how many players an elimination bracket takes and how many places the accepted players
 * leave in it.
 */
#include "shared/protocol/tournaments/tournament_info.hpp"

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/protocol/tournaments/tournament.hpp"

namespace quorvel {

int TournamentInfo::DESESize() const {
    Assert::Fatal(IsElimination(Type));
    // Throws std::bad_optional_access when TeamsPerGame is empty, so it must be set as well as the
    // type being an elimination.
    return Tournament::IdealStartPlayerCountSEDE(TeamsPerGame.value(), NumRounds, TeamSize);
}

int TournamentInfo::DESESpacesLeft() const {
    return SaturatingSubtract(DESESize(), NumPlayersAccepted);
}

std::string TournamentInfo::ToString() const {
    return fmt::format("{}: {}", TournamentID, Name);
}

}  // namespace quorvel
