#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/records/fields.hpp"
#include "shared/model/units/armies.hpp"

namespace quorvel {

class SerializeHelper;
struct XmlAttributeOrder;

/// How much of a territory a viewer sees. `OwnerOnly` hides the armies, `Fogged` everything.
enum class StandingFogLevel : std::uint8_t { You = 1, Visible, OwnerOnly, Fogged };

/// When a viewer learns one fact about an attack: always, never, if the territory changes hands, or if it succeeds.
enum class MoveActionFog : std::int32_t { Visible = 1, Hidden, OwnershipChange, Success };

enum class StructureType : std::int32_t {
    City = 1,
    ArmyCamp,
    Mine,
    Smelter,
    Crafter,
    Market,
    ArmyCache,
    MoneyCache,
    ResourceCache,
    MercenaryCamp,
    Power,
    Draft,
    Arena,
    Hospital,
    DigSite,
    Attack,
    Mortar,
    Recipe,
};

using StructureCounts = Dictionary<StructureType, int>;

namespace ZkUtility {

inline bool AreArmiesVisible(StandingFogLevel fog) {
    Assert::Fatal(fog >= StandingFogLevel::You);
    return fog <= StandingFogLevel::Visible;
}

inline bool IsOwnerVisible(StandingFogLevel fog) {
    return AreArmiesVisible(fog) || fog == StandingFogLevel::OwnerOnly;
}

}  // namespace ZkUtility

/// One territory at one moment, as one viewer sees it. Copying it never allocates.
struct TerritoryStanding {
    static constexpr PlayerIDType NeutralPlayerID{0};
    static constexpr PlayerIDType FogPlayerID{-1};
    static constexpr PlayerIDType AvailableForDistribution{-2};

    TerritoryIDType ID;
    PlayerIDType OwnerPlayerID;
    Armies NumArmies;
    StandingFogLevel FogLevel = StandingFogLevel::Visible;
    /// Null when there are none. Copies share the table, so every change replaces it.
    std::shared_ptr<const StructureCounts> Structures;

    static TerritoryStanding CreateFogged(TerritoryIDType id);

    bool IsNeutral() const { return OwnerPlayerID == NeutralPlayerID; }
    /// Special units do not stay on a neutral territory.
    void SetToNeutral();
    void AddSpecialUnit(SpecialUnitPtr unit);
    /// Takes over what an order revealed of this territory.
    void Merge(const TerritoryStanding& update);

    bool HasStructures() const { return Structures && !Structures->empty(); }
    int NumStructures(StructureType type) const;
    /// Counts stop at zero.
    void AddOrRemoveStructures(StructureType type, int addOrRemove);
    void SetNumberOfStructures(StructureType type, int count);
    /// A count of zero is the same as no entry, and no entries the same as no table.
    static bool StructuresEqual(const std::shared_ptr<const StructureCounts>& first,
                                const std::shared_ptr<const StructureCounts>& second);

    // What a viewer learns of an attack, by how well they see its two territories.
    static MoveActionFog CanSeeAttack(StandingFogLevel from, StandingFogLevel to);
    static MoveActionFog CanSeeWhoIsAttacking(StandingFogLevel from, StandingFogLevel to);
    static MoveActionFog CanSeeNumArmiesAttacking(StandingFogLevel from, StandingFogLevel to);
    static MoveActionFog CanSeeNumAttackersDied(StandingFogLevel from, StandingFogLevel to);
    static MoveActionFog CanSeeNumDefendersDied(StandingFogLevel from, StandingFogLevel to);

    // Checks of what a mod writes.
    static void ValidateModSet_OwnerPlayerID(const GameZk& game, PlayerIDType owner);
    /// The most armies that a mod may give a territory, by writing them or by its events.
    static constexpr int MostArmiesFromMod = 100000;
    static void ValidateModSet_NumArmies(const Armies& armies);
    static void ValidateModSet_Structures(const StructureCounts& structures);

    bool operator==(const TerritoryStanding& other) const;
    std::string ToString() const;

    /// Saves hold a territory as the entry of its id, and only as it is seen.
    void Fields(auto& io) {
        io("FogLevel", FogLevel, XmlWith(SeenOnly));
        io("ID", ID, NoXml);
        io("NumArmies", NumArmies, Bare, Xml("a"), XmlAs(UnfoggedArmiesForm{}));
        io("OwnerPlayerID", OwnerPlayerID, Xml("o"));
        io("Structures", Structures, XmlWith(StructuresXml));
    }
    static const XmlAttributeOrder& XmlOrder();

private:
    /// Writes nothing, and refuses a territory that is not seen.
    static void SeenOnly(SerializeHelper h, const char* name, StandingFogLevel& level);
    /// An element only where there are structures.
    static void StructuresXml(SerializeHelper h, const char* name, std::shared_ptr<const StructureCounts>& structures);
};

}  // namespace quorvel
