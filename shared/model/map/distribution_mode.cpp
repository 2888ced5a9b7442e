/*
 * Answers questions about how a map's territories are handed out at the start: names, player
 * limits and whether the mode fits the map. Names and descriptions come from a fixed table for the
 * built-in modes and from the caller's lookup for the others. The remaining methods work on a
 * loaded mode, which is either normal or made of scenarios; they take Scenario() to be there
 * whenever Normal() is not.
 */
#include "shared/model/map/distribution_mode.hpp"

#include <algorithm>
#include <limits>

#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {
namespace {

struct BuiltInMode {
    DistributionIDType ID;
    const char* Name;
    // May be null, in which case GetDescription turns to the lookup.
    const char* Description;
};

constexpr BuiltInMode kBuiltInModes[] = {
    {DistributionMode::FullDistribution, "Full distribution", "Distribute all territories to players"},
    {DistributionMode::RandomWarlordsDistribution, "Random Warlords Distribution",
     "Distribute one random territory from each bonus"},
    {DistributionMode::RandomCitiesDistribution, "Random Cities Distribution",
     "Distribute all territories except one random one from each bonus"},
    {DistributionMode::CustomScenario, "Custom scenario", nullptr},
};

// Null means that the ID isn't built in. Otherwise the pointer is into the static table and stays
// valid.
const BuiltInMode* FindBuiltIn(DistributionIDType id) {
    return SharedUtility::FirstOrNull(kBuiltInModes, [id](const BuiltInMode& mode) { return mode.ID == id; });
}

/// The number of territories in each scenario that has any.
Dictionary<std::uint16_t, int> ScenarioSizes(const ScenarioDistribution& distribution) {
    Dictionary<std::uint16_t, int> sizes;
    for (const std::uint16_t scenarioID : Values(distribution.Territories)) {
        ++sizes[scenarioID];
    }
    return sizes;
}

}  // namespace

std::string ScenarioDistribution::Label(std::uint16_t scenarioID) {
    return SharedUtility::ToHumanLetters(scenarioID);
}

std::string DistributionMode::GetName(DistributionIDType id, const Lookup& getDistMode) {
    const BuiltInMode* builtIn = FindBuiltIn(id);
    // The lookup isn't called for a built-in ID.
    return builtIn ? builtIn->Name : getDistMode(id).Name;
}

std::string DistributionMode::GetDescription(DistributionIDType id, const Lookup& getDistMode) {
    const BuiltInMode* builtIn = FindBuiltIn(id);
    // Falls back twice: to the lookup when the table has no text, and to an empty string when the
    // mode found has none.
    return builtIn && builtIn->Description ? builtIn->Description : getDistMode(id).Description.value_or("");
}

// A normal mode allows a team for each listed territory, a scenario mode one for each scenario
// that has territories.
int DistributionMode::MaxTeams() const {
    return Normal() ? SharedUtility::Count(Normal()->Territories) : SharedUtility::Count(ScenarioSizes(*Scenario()));
}

int DistributionMode::MaxTeamSize() const {
    if (Normal()) {
        return std::numeric_limits<int>::max();
    }
    const auto sizes = ScenarioSizes(*Scenario());
    if (sizes.empty()) {
        throw InvalidOperationException("The distribution has no territories");
    }
    // The smallest scenario sets the limit: sizes of 5 and 3 allow teams of 3.
    return std::ranges::min(Values(sizes));
}

// Four scenarios of at least 3 territories and teams of 2 give 8 players, before the general
// limit; asking for teams of 4 throws. A normal mode ignores the team size.
int DistributionMode::MaxPlayers(int biggestTeamSize) const {
    int players = MaxTeams();
    if (Scenario()) {
        Assert::Fatal(biggestTeamSize > 0, "teamSize");
        if (MaxTeamSize() < biggestTeamSize) {
            throw std::runtime_error(
                fmt::format("Teams too big.  Requested teams of {} but this scneario only supports teams of {}",
                            biggestTeamSize, MaxTeamSize()));
        }
        players *= biggestTeamSize;
    }
    return std::min(players, Constants::MaxPlayersInAGame);
}

// A scenario mode is also wrong if a territory refers to a scenario without a name. The reverse, a
// name without territories, is left to IsReadyForPlaying.
bool DistributionMode::ContainsErrors(const MapDetails& map) const {
    const auto isOnMap = [&](TerritoryIDType id) { return map.Territories.contains(id); };
    if (Normal()) {
        return !std::ranges::all_of(Normal()->Territories, isOnMap);
    }
    return std::ranges::any_of(Scenario()->Territories, [&](const auto& entry) {
        return !isOnMap(entry.first) || !Scenario()->Names.contains(entry.second);
    });
}

// An empty result means ready; otherwise it is the first reason found against it.
std::optional<std::string> DistributionMode::IsReadyForPlaying() const {
    // Both kinds have Territories, so one generic visitor serves them. At least two are required.
    if (std::visit([](const auto& kind) { return kind.Territories.size() < 2; }, Kind)) {
        return fmt::format("Distribution mode \"{}\" needs territories assigned.", Name);
    }
    if (Scenario()) {
        const auto sizes = ScenarioSizes(*Scenario());
        for (const auto& [scenarioID, name] : Scenario()->Names) {
            if (!sizes.contains(scenarioID)) {
                return fmt::format("Scenario {} has no territories assigned.", name);
            }
        }
    }
    return std::nullopt;
}

}  // namespace quorvel
