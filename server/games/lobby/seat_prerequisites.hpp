#pragma once

#include <vector>

#include "server/store/store.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/model/settings/open_seat_prerequisite.hpp"

// Whether a player may take a game's open seat: what its creator demands of the record of those who join.

namespace quorvel {
struct Player;
}

namespace quorvel::server {

/// What the server keeps of a player that prerequisites ask about.
struct SeatCandidate {
    PlayerPrerequisiteData Data;
    /// The win rates in ranked games, in whole percent, by the prerequisite that asks for one; a player who has
    /// played no such game has none.
    Dictionary<OpenSeatPrerequisiteEnum, int> WinPercentages;
};

SeatCandidate CandidateOf(Transaction& db, const Player& player);

/// The number that the prerequisite's bounds apply to.
int NumberFor(const SeatCandidate& candidate, OpenSeatPrerequisiteEnum prerequisite);
/// Its bounds, both inclusive; a prerequisite that only a newer server knows is not met.
bool Meets(const SeatCandidate& candidate, const OpenSeatPrerequisite& prerequisite);
/// Throws `ServerException(DoNotMeetPrerequisite)` with the description of the first prerequisite that is not met.
void RequireMeets(const SeatCandidate& candidate, const std::vector<OpenSeatPrerequisite>& prerequisites);

}  // namespace quorvel::server
