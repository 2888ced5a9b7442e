#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "tests/support/client/client_driver.hpp"

namespace quorvel::test {

/// What a monkey's run came to.
struct MonkeyOutcome {
    int ActionsDone = 0;
    /// How often each kind of action was taken.
    std::string Summary;
    /// The screens, dialogs and alerts that it saw.
    std::set<std::string> Reached;
    /// The last actions, the most recent last, one to a line.
    std::string History;
    /// Each control or text that was found clipped, overlapping, off screen or squeezed to nothing, with where it was
    /// first seen so.
    std::map<std::string, std::string> LayoutFaults;
};

/// Lets `test::Monkey` loose on the whole game. It throws, with the seed and the last actions, at the first error that
/// a frame catches, at an error dialog, at a wait dialog that stays up for more than 90 s of game time, at a modal
/// layer that blocks a tab with no dialog open on it, and when nothing can be clicked for 50 actions in a row. Every
/// `layoutEvery` actions (0: never) it lets the screen come to rest and notes what is laid out wrongly, which a long
/// run lists whole rather than stopping at the first; with QUORVEL_SCREENSHOTS naming a folder, the screen of each
/// first sighting is saved there.
MonkeyOutcome Unleash(ClientDriver& game, std::uint64_t seed, int actions, int layoutEvery = 10);

/// Prints what a run came to and where it went, and fails the test when it stopped before `actions` or found a
/// layout fault, naming each.
void ExpectTheWholeRun(const MonkeyOutcome& outcome, int actions);

/// Reads a whole number from the environment, or gives the fallback.
int FromEnvironment(const char* name, int fallback);

}  // namespace quorvel::test
