#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/records/fields.hpp"

namespace quorvel {

class BinaryIO;
struct MapDetails;

/// Any of these territories may go to any player.
struct NormalDistribution {
    static constexpr std::uint8_t kToken = 0;

    HashSet<TerritoryIDType> Territories;

    void Fields(auto& io) { io("Territories", Territories); }
};

/// Each scenario is the starting position of one team, with at least one territory for each member.
struct ScenarioDistribution {
    static constexpr std::uint8_t kToken = 1;

    /// The scenario of each territory that takes part.
    Dictionary<TerritoryIDType, std::uint16_t> Territories;
    Dictionary<std::uint16_t, std::string> Names;

    /// "A" for scenario 0.
    static std::string Label(std::uint16_t scenarioID);

    void Fields(auto& io) {
        io("Names", Names);
        io("Territories", Territories);
    }
};

/// Decides which territories can be handed out at the start of a game.
struct DistributionMode {
    // The modes that work on every map. A map's own have positive ids.
    static constexpr DistributionIDType FullDistribution{0};
    static constexpr DistributionIDType RandomWarlordsDistribution{-1};
    static constexpr DistributionIDType RandomCitiesDistribution{-2};
    static constexpr DistributionIDType CustomScenario{-3};
    static constexpr std::array BuiltInDistributionModes = {FullDistribution, RandomWarlordsDistribution,
                                                            RandomCitiesDistribution, CustomScenario};

    DistributionIDType ID;
    std::string Name;
    std::optional<std::string> Description;
    std::variant<NormalDistribution, ScenarioDistribution> Kind;

    /// Exactly one of these is not null.
    const NormalDistribution* Normal() const { return std::get_if<NormalDistribution>(&Kind); }
    const ScenarioDistribution* Scenario() const { return std::get_if<ScenarioDistribution>(&Kind); }

    /// The texts of a built-in mode, or of the map's own that `getDistMode` looks up.
    using Lookup = std::function<const DistributionMode&(DistributionIDType)>;
    static std::string GetName(DistributionIDType id, const Lookup& getDistMode);
    static std::string GetDescription(DistributionIDType id, const Lookup& getDistMode);

    int MaxTeams() const;
    int MaxTeamSize() const;
    /// Throws when a scenario is too small for teams of that size.
    int MaxPlayers(int biggestTeamSize) const;

    /// Whether the mode contradicts itself or the map.
    bool ContainsErrors(const MapDetails& map) const;
    /// The first thing that the map's author has yet to do, if any.
    std::optional<std::string> IsReadyForPlaying() const;

    void Fields(auto& io) {
        io("Kind", Kind, Bare);
        io("Description", Description);
        io("ID", ID);
        io("Name", Name);
    }
};

}  // namespace quorvel
