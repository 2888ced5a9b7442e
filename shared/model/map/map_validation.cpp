#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/fuzz_seeds.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/map/map_limits.hpp"

namespace quorvel {
namespace {

using MapLimits::kLongestPlayableName;
using MapLimits::kMostBonuses;
using MapLimits::kMostDistributionModes;
/// The one family whose maps may fall apart into pieces.
constexpr MapFamilyIDType kDisconnectedFamily{155};

template <class T>
bool HasDuplicates(const std::vector<T>& items) {
    HashSet<T> seen;
    return !std::ranges::all_of(items, [&](const T& item) { return seen.insert(item).second; });
}

bool HasBrokenBorder(const MapDetails& map, const TerritoryDetails& territory) {
    return std::ranges::any_of(territory.ConnectedTo, [&](const auto& border) {
        const auto& [neighbourID, outward] = border;
        const TerritoryDetails* neighbour = SharedUtility::GetValueOrNull(map.Territories, neighbourID);
        const TerritoryConnection* inward =
            neighbour ? SharedUtility::GetValueOrNull(neighbour->ConnectedTo, territory.ID) : nullptr;
        return neighbourID == territory.ID || !inward || inward->Wrap != outward.Wrap || inward->ID != territory.ID ||
               outward.ID != neighbourID;
    });
}

bool NamesUnknownBonus(const MapDetails& map, const TerritoryDetails& territory) {
    return !std::ranges::all_of(territory.PartOfBonuses, [&](BonusIDType id) { return map.Bonuses.contains(id); });
}

bool HasBrokenMember(const MapDetails& map, const BonusDetails& bonus) {
    return std::ranges::any_of(bonus.Territories, [&](TerritoryIDType id) {
        const TerritoryDetails* territory = SharedUtility::GetValueOrNull(map.Territories, id);
        return !territory || !territory->IsPartOfBonus(bonus);
    });
}

/// Depth first, in the order of each territory's borders. It keeps its own stack, as a map can be one long chain.
HashSet<TerritoryIDType> ReachableFrom(const MapDetails& map, TerritoryIDType start) {
    HashSet<TerritoryIDType> reached;
    std::vector<TerritoryIDType> pending = {start};
    while (!pending.empty()) {
        const TerritoryIDType id = pending.back();
        pending.pop_back();
        const TerritoryDetails* territory = SharedUtility::GetValueOrNull(map.Territories, id);
        if (territory && reached.insert(id).second) {
            std::ranges::reverse_copy(Keys(territory->ConnectedTo), std::back_inserter(pending));
        }
    }
    return reached;
}

bool IsTooLong(std::string_view name) {
    return Utf16Length(name) > kLongestPlayableName;
}

/// Collects, a line each, the problems that keep a map from being played.
class MapReview {
public:
    explicit MapReview(const MapDetails& map) : _map(map) {}

    std::optional<std::string> Run(bool testingMode, bool validating) {
        if (_map.ContainsErrors()) {
            Report("Map is corrupt - please contact support.");
        }
        if (_map.Territories.size() < 2) {
            Report("Map must have at least two territories");
        }
        CheckDistributionModes();
        CheckBonuses(validating);
        CheckBonusLinkNames();
        CheckTerritories();
        if (!testingMode) {
            CheckTerritoryNames();
            CheckBonusNames();
        }
        if (_map.FamilyID != kDisconnectedFamily && !_map.Territories.empty()) {
            CheckConnections();
        }
        return _problems.empty() ? std::nullopt : std::optional(_problems);
    }

private:
    template <class... Args>
    void Report(fmt::format_string<Args...> format, Args&&... args) {
        _problems += fmt::format(format, std::forward<Args>(args)...) + '\n';
    }

    void CheckDistributionModes() {
        if (_map.DistributionModes.size() > kMostDistributionModes) {
            Report("Maps cannot have more than {} distribution modes.  This map has {}.  Please remove some.",
                   kMostDistributionModes, _map.DistributionModes.size());
        }
        for (const DistributionMode& mode : Values(_map.DistributionModes)) {
            if (IsTooLong(mode.Name)) {
                Report("Distribution mode \"{}\"'s name is too long.  Please limit the name to {} characters",
                       mode.Name, kLongestPlayableName);
            }
            if (const auto problem = mode.IsReadyForPlaying()) {
                Report("{}", *problem);
            }
        }
    }

    void CheckBonuses(bool findTwins) {
        if (_map.Bonuses.size() > kMostBonuses) {
            Report("Maps cannot have more than {} bonuses.  This map has {}.  Please remove some.", kMostBonuses,
                   _map.Bonuses.size());
        }
        std::map<std::vector<TerritoryIDType>, std::string_view> namesByTerritories;
        for (const BonusDetails& bonus : Values(_map.Bonuses)) {
            CheckBonus(bonus);
            if (!findTwins) {
                continue;
            }
            const auto [first, isFirst] =
                namesByTerritories.emplace(SharedUtility::OrderBy(bonus.Territories, std::identity()), bonus.Name);
            if (!isFirst) {
                Report("Multiple bonuses contain the same territories.  Found conflict between \"{}\" and \"{}\"",
                       bonus.Name, first->second);
            }
        }
    }

    void CheckBonus(const BonusDetails& bonus) {
        if (IsTooLong(bonus.Name)) {
            Report("Bonus \"{}\"'s name is too long. Please limit bonus names to {} characters.", bonus.Name,
                   kLongestPlayableName);
        }
        if (bonus.Territories.empty()) {
            Report("Bonus \"{}\" has no territories assigned", bonus.Name);
        }
        if (bonus.Amount > BonusDetails::MaxBonusAmount) {
            Report("Bonuses cannot award more than {} armies per turn.  Bonus \"{}\" awards {}",
                   BonusDetails::MaxBonusAmount, bonus.Name, bonus.Amount);
        }
        if (bonus.Amount < BonusDetails::MinBonusAmount) {
            Report("Bonuses cannot award less than {} armies per turn.  Bonus \"{}\" awards {}",
                   BonusDetails::MinBonusAmount, bonus.Name, bonus.Amount);
        }
    }

    void CheckBonusLinkNames() {
        Dictionary<std::string, int> uses;
        for (const BonusDetails& bonus : Values(_map.Bonuses)) {
            const std::string linkName = ZkUtility::BonusLinkNameOfBonus(bonus.Name);
            ++uses[linkName];
            if (linkName.empty()) {
                Report(
                    "Bonus \"{}\" does not have any ascii characters, and therefore can't be made into a bonus link.  "
                    "Please rename the bonus and add a bonus link for it",
                    bonus.Name);
            }
        }
        for (const auto& [linkName, count] : uses) {
            if (count > 1) {
                Report(
                    "{} bonuses resolve to the same bonus link name, \"{}\".  Please ensure all bonuses have different "
                    "names in ascii characters.",
                    count, linkName);
            }
        }
    }

    void CheckTerritories() {
        for (const TerritoryDetails& territory : Values(_map.Territories)) {
            if (territory.MiddlePointX == 0 && territory.MiddlePointY == 0) {
                Report("The center point for Territory_{} ({}) has not been set", territory.ID, territory.Name);
            }
            if (IsTooLong(territory.Name)) {
                Report("The name for Territory_{} ({}) is too long.  Please limit territory names to {} characters",
                       territory.ID, territory.Name, kLongestPlayableName);
            }
        }
    }

    void CheckTerritoryNames() {
        Dictionary<std::string, std::vector<TerritoryIDType>> idsByName;
        for (const TerritoryDetails& territory : Values(_map.Territories)) {
            idsByName[ToLower(territory.Name)].push_back(territory.ID);
            if (territory.Name == "Unnamed") {
                Report("Territory_{} is still named 'Unnamed'.  Please ensure all territories are named.",
                       territory.ID);
            }
        }
        for (const TerritoryDetails& territory : Values(_map.Territories)) {
            const std::vector<TerritoryIDType>& namesakes = idsByName.at(ToLower(territory.Name));
            if (namesakes.front() != territory.ID) {
                Report(
                    "There are multiple territories named \"{}\".  Please ensure all territories have unique names. "
                    "({})",
                    territory.Name, SharedUtility::JoinToStrings(namesakes, ", "));
            }
        }
    }

    void CheckBonusNames() {
        HashSet<std::string> seen;
        for (const BonusDetails& bonus : Values(_map.Bonuses)) {
            if (!seen.insert(ToLower(bonus.Name)).second) {
                Report("There are multiple bonuses named \"{}\".  Please ensure all bonuses have unique names.",
                       bonus.Name);
            }
        }
    }

    void CheckConnections() {
        for (const TerritoryDetails& territory : Values(_map.Territories)) {
            if (territory.ConnectedTo.empty()) {
                Report("Territory_{} ({}) does not connect to any others", territory.ID, territory.Name);
            }
        }

        const HashSet<TerritoryIDType> reached = ReachableFrom(_map, RandomUtility::Random(Keys(_map.Territories)));
        const auto unreached =
            SharedUtility::Where(Keys(_map.Territories), [&](TerritoryIDType id) { return !reached.contains(id); });
        if (unreached.empty()) {
            return;
        }
        const auto& strays = reached.size() < unreached.size() ? reached.values_container() : unreached;
        Report("{} {} not connected to the rest. Please ensure all territories are reachable.", strays.size(),
               strays.size() == 1 ? "territory is" : "territories are");
        for (const TerritoryIDType id : strays) {
            Report("{}", _map.Territories.at(id).ToString());
        }
    }

    const MapDetails& _map;
    std::string _problems;
};

}  // namespace

bool MapDetails::ContainsErrors() const {
    const auto territoryIsBroken = [this](const TerritoryDetails& territory) {
        return HasBrokenBorder(*this, territory) || NamesUnknownBonus(*this, territory);
    };
    const auto bonusIsBroken = [this](const BonusDetails& bonus) { return HasBrokenMember(*this, bonus); };
    const auto modeIsBroken = [this](const DistributionMode& mode) { return mode.ContainsErrors(*this); };
    const bool hasDefaultMode =
        DistributionModes.contains(DefaultDistributionMode) ||
        SharedUtility::Contains(DistributionMode::BuiltInDistributionModes, DefaultDistributionMode);

    return !hasDefaultMode || std::ranges::any_of(Values(Territories), territoryIsBroken) ||
           std::ranges::any_of(Values(Bonuses), bonusIsBroken) ||
           std::ranges::any_of(Values(DistributionModes), modeIsBroken);
}

std::optional<std::string> MapDetails::FindDamage() const {
    const auto keyedByID = [](const auto& records) {
        return std::ranges::all_of(records, [](const auto& entry) { return entry.first == entry.second.ID; });
    };
    if (Territories.empty()) {
        return "It has no territories";
    }
    if (!keyedByID(Territories) || !keyedByID(Bonuses) || !keyedByID(DistributionModes)) {
        return "A record is filed under another record's ID";
    }
    for (const TerritoryDetails& territory : Values(Territories)) {
        if (!std::isfinite(territory.MiddlePointX) || !std::isfinite(territory.MiddlePointY)) {
            return fmt::format("Territory {} has no place", territory.ID);
        }
        if (HasDuplicates(territory.PartOfBonuses)) {
            return fmt::format("Territory {} is listed twice in a bonus", territory.ID);
        }
    }
    for (const BonusDetails& bonus : Values(Bonuses)) {
        if (bonus.Amount < BonusDetails::MinBonusAmount || bonus.Amount > BonusDetails::MaxBonusAmount) {
            return fmt::format("Bonus {} is worth {}", bonus.ID, bonus.Amount);
        }
        if (bonus.Color.size() != 4 || HasDuplicates(bonus.Territories)) {
            return fmt::format("Bonus {} is malformed", bonus.ID);
        }
    }
    if (ContainsErrors()) {
        return "Its territories, bonuses and distributions contradict each other";
    }
    return std::nullopt;
}

MapDetails MapDetails::ReadChecked(ByteSpan bytes) {
    FuzzSeeds::Keep("map_details", {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    MapDetails map;
    try {
        map = DeserializeBinaryHelper<MapDetails>(bytes);
    } catch (const std::exception& error) {
        throw FormatError(fmt::format("The map is damaged: {}", error.what()));
    }
    if (const std::optional<std::string> damage = map.FindDamage()) {
        throw FormatError(fmt::format("The map {} is damaged: {}", map.ID, *damage));
    }
    return map;
}

std::optional<MapLimits::Overflow> MapLimits::FindOverflow(const MapDetails& map) {
    std::optional<Overflow> found;
    const auto count = [&](std::size_t size, std::size_t most, std::string_view what) {
        if (!found && size > most) {
            found = Overflow{most, std::string(what)};
        }
    };
    const auto text = [&](std::string_view text, int longest, std::string_view what) {
        count(static_cast<std::size_t>(Utf16Length(text)), static_cast<std::size_t>(longest), what);
    };
    count(map.Territories.size(), kMostTerritories, "territories in a map");
    count(map.Bonuses.size(), kMostBonuses, "bonuses in a map");
    count(map.DistributionModes.size(), kMostDistributionModes, "distribution modes in a map");
    for (const TerritoryDetails& territory : Values(map.Territories)) {
        count(territory.ConnectedTo.size(), kMostBordersOfATerritory, "borders of a territory");
        text(territory.Name, kLongestName, "characters in a territory's name");
    }
    for (const BonusDetails& bonus : Values(map.Bonuses)) {
        text(bonus.Name, kLongestName, "characters in a bonus's name");
    }
    for (const DistributionMode& mode : Values(map.DistributionModes)) {
        text(mode.Name, kLongestName, "characters in a distribution mode's name");
        text(mode.Description.value_or(""), kLongestDescription, "characters in a distribution mode's description");
        if (const ScenarioDistribution* scenarios = mode.Scenario()) {
            count(scenarios->Names.size(), kMostScenariosOfADistribution, "scenarios in a distribution mode");
            for (const std::string& name : Values(scenarios->Names)) {
                text(name, kLongestName, "characters in a scenario's name");
            }
        }
    }
    return found;
}

std::optional<std::string> MapDetails::IsReadyForPlaying(bool testingMode, bool validating) const {
    return MapReview(*this).Run(testingMode, validating);
}

}  // namespace quorvel
