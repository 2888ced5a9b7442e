/*
 * Carries out what a reached level grants by changing a Player in place. ApplyTo visits the
 * changes in list order, so of two changes to the same limit the later one wins. Limits are
 * overwritten, but ad-free days are handed over to be added.
 */
#include "shared/protocol/progress/level_unlockable.hpp"

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/protocol/players/player.hpp"

namespace quorvel {

void ApplyCreateLimit::Apply(Player& player) const {
    player.CreatePlayerLimit = NewLimit;
}

void ApplyFlag::Apply(Player& player) const {
    player.Flags.Enable(Flag);
}

void ApplyAdFreePlay::Apply(Player& player) const {
    player.AddAdFreeTime(NumDays);
    // An unset std::function tests false, and calling one would throw. The time is added first, so
    // the listener runs after the account has changed.
    if (const auto& listener = AdFreePlayGrantedOpt()) {
        listener();
    }
}

std::function<void()>& ApplyAdFreePlay::AdFreePlayGrantedOpt() {
    struct Listener {
        std::function<void()> Callback;
    };
    // The local Listener type gives this callback a state slot of its own. A reference is
    // returned, so callers can assign the listener through it.
    return RunState<Listener>().Callback;
}

void ApplyTournamentLimit::Apply(Player& player) const {
    player.TournamentLimit = NewLimit;
}

void ApplyVacationLimit::Apply(Player& player) const {
    player.NumVacationsPerYear = NewLimit;
}

void LevelUnlockable::ApplyTo(Player& player) const {
    for (const ApplyLevelUnlockable& change : Apply) {
        std::visit([&](const auto& kind) { kind.Apply(player); }, change);
    }
}

}  // namespace quorvel
