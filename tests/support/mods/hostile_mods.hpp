#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The hostile mods that the host once let through, one of each kind, for the tests that play them on the device and
// on the server alike.
namespace quorvel::test {

/// The whole of a mod's Server_AdvanceTurn.lua, and what the report of its failure says.
struct HostileMod {
    std::string File;
    /// Where the mod was stopped, as the report names it: "Server_AdvanceTurn.lua:2:".
    std::string Where;
    std::string Says;
    /// The hook that the report names.
    std::string Hook = "Server_AdvanceTurn_End";
};

/// One mod of every kind: each must end with an error that names it, within seconds and its memory.
const std::vector<HostileMod>& EveryKindOfHostileMod();

/// The seconds within which a hostile mod must end: the host's guard of real time and the longest step that it cannot
/// stop midway, both longer in a build with AddressSanitizer.
double HostileModSeconds();

/// A mod that adds one event at the end of every turn: what the hostile mods are mended into.
extern const char* const kFloodMod;

/// The most memory that the process has held since the last call.
std::size_t PeakResidentBytesSinceLastCall();
/// The memory that the process holds now.
std::size_t ResidentBytes();

}  // namespace quorvel::test
