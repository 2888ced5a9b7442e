/*
 * Judges a finished draft without changing it and returns a line of text for each problem found;
 * an empty list means the draft passed. FindProblems looks at the sheet, the connections, each
 * territory, the bonuses and last the names, and goes on after a problem so that one run reports
 * them all. The helpers append to one shared list, so its order is the order of the checks.
 */
#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "tools/mapmaker/core/stages/stages.hpp"

namespace quorvel::mapmaker {
namespace {

constexpr Point kLargestMap{3500, 2500};
constexpr size_t kLongestName = 50;
constexpr double kClosestNumbers = 34;
constexpr double kLeastRoom = 6;

using Problems = std::vector<std::string>;

void CheckNames(const std::vector<std::string>& names, Problems& problems) {
    std::set<std::string> seen;
    for (const std::string& name : names) {
        // The order of the tests matters: insert runs only for a name that is neither empty nor
        // too long, and reports false for one already seen. A name used three times is reported
        // twice, once for each repeat. The length counts bytes, not letters.
        if (name.empty() || name.size() > kLongestName || !seen.insert(name).second) {
            problems.push_back(fmt::format("the name \"{}\" is empty, too long or used twice", name));
        }
    }
}

// Measures the steps from the first member and asks that every member has a number of steps. The
// list must not be empty, since at(0) throws then. The result is indexed by territory, not by
// place in the list.
bool HangsTogether(const Draft& draft, const std::vector<Index>& members) {
    const std::vector<int> steps = draft.StepsFrom(members.at(0), members);
    return std::ranges::all_of(members, [&](Index member) { return steps[member] != Draft::kUnreachable; });
}

void CheckTerritory(const Draft& draft, Index index, Problems& problems) {
    const Territory& territory = draft.Territories[index];
    const Bounds sheet{{}, draft.Size};
    if (!sheet.Contains(territory.Area.Extent().Min) || !sheet.Contains(territory.Area.Extent().Max)) {
        problems.push_back(territory.Name + " reaches over the edge of the map");
    }
    if (territory.Area.Outline().DistanceTo(territory.Center) < kLeastRoom) {
        problems.push_back(territory.Name + " is too thin for its number");
    }
    // Only the first part of the area is tested; a route over another part is not reported.
    const Shape mainland = territory.Area.Parts().at(0);
    for (const Path& route : draft.Routes) {
        const bool landsHere = std::ranges::any_of(route, [&](Point end) { return territory.Area.Contains(end); });
        // More than 6 units of the route must lie on the land, so one that merely grazes a coast
        // passes.
        if (!landsHere && !draft.Bonuses[territory.Bonus].IsWater &&
            (Shape::Line(route) & mainland).Length() > kLeastRoom) {
            problems.push_back("a sea route runs across " + territory.Name);
        }
    }
    // Looks back at lower indices only, so a close pair is reported once, under the later
    // territory.
    for (Index other = 0; other < index; ++other) {
        if (glm::distance(territory.Center, draft.Territories[other].Center) < kClosestNumbers) {
            problems.push_back(
                fmt::format("the numbers of {} and {} are too close", territory.Name, draft.Territories[other].Name));
        }
    }
}

}  // namespace

std::vector<std::string> FindProblems(const Draft& draft) {
    Problems problems;
    if (draft.Size.x > kLargestMap.x || draft.Size.y > kLargestMap.y) {
        problems.push_back(fmt::format("the map is larger than {} by {}", kLargestMap.x, kLargestMap.y));
    }
    if (!HangsTogether(draft, draft.AllTerritories())) {
        problems.push_back("some territories cannot be reached");
    }
    std::vector<std::string> territoryNames;
    for (const Index territory : draft.AllTerritories()) {
        CheckTerritory(draft, territory, problems);
        territoryNames.push_back(draft.Territories[territory].Name);
    }
    std::vector<std::string> linkNames;
    for (const Bonus& bonus : draft.Bonuses) {
        // In a hopscotch map a bonus may be in pieces; there only the map as a whole has to hang
        // together.
        if (!draft.IsHopscotch && !HangsTogether(draft, bonus.Members)) {
            problems.push_back(fmt::format("the bonus {} is in pieces", bonus.Name));
        }
        // Bonuses are compared by link name, so two different names that give the same link name
        // count as a repeat.
        linkNames.push_back(LinkNameOf(bonus));
    }
    CheckNames(territoryNames, problems);
    CheckNames(linkNames, problems);
    return problems;
}

}  // namespace quorvel::mapmaker
