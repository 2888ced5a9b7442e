/*
 * Implements the changes, comparison, checks and XML form of one territory's standing, plus the
 * rules for what a viewer learns of an attack. Copies of a standing point at the same structure
 * table, so a change builds a new table and swaps the pointer instead of editing in place. Changes
 * by difference go through the setter for absolute counts, which drops empty entries and turns an
 * empty table into null. Comparison still accepts zero entries and empty tables, because reading
 * XML can produce them.
 */
#include "shared/model/standing/territory_standing.hpp"

#include <algorithm>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/xml/xml_fields.hpp"
#include "shared/model/game/game_zk.hpp"

namespace quorvel {
namespace {

// The limit is inclusive: three units pass and a fourth throws. Only the check for mods applies
// it; `AddSpecialUnit` does not.
constexpr std::size_t kMostUnitsFromMod = 3;

// A null table and a missing entry both read as zero, which lets callers skip the null check.
int CountOf(const std::shared_ptr<const StructureCounts>& structures, StructureType type) {
    return structures ? SharedUtility::ValueOrZero(*structures, type) : 0;
}

}  // namespace

// `Structures` keeps its null default. The owner is the fog id, not zero, so `IsNeutral` is false
// for a fogged territory.
TerritoryStanding TerritoryStanding::CreateFogged(TerritoryIDType id) {
    return {id, FogPlayerID, Armies::CreateFogged(), StandingFogLevel::Fogged};
}

void TerritoryStanding::SetToNeutral() {
    OwnerPlayerID = NeutralPlayerID;
    // Rebuilding from the bare count is what drops the special units. Fogged armies skip this step
    // and stay fogged, although the owner has already changed.
    if (!NumArmies.Fogged()) {
        NumArmies = Armies(NumArmies.NumArmies());
    }
}

void TerritoryStanding::AddSpecialUnit(SpecialUnitPtr unit) {
    // The list is copied and the armies are rebuilt with the new unit last, so the earlier units
    // keep their order.
    SpecialUnitList units = SharedUtility::ToVector(NumArmies.SpecialUnits());
    units.push_back(std::move(unit));
    NumArmies = Armies(NumArmies.NumArmies(), std::move(units));
}

// Nothing is combined: every field is replaced, so the update must be complete. A null table in it
// clears the structures held here. The assertion stops one territory from being overwritten with
// another.
void TerritoryStanding::Merge(const TerritoryStanding& update) {
    Assert::Fatal(update.ID == ID);
    *this = update;
}

int TerritoryStanding::NumStructures(StructureType type) const {
    return CountOf(Structures, type);
}

// Removing too many is allowed: 2 cities and a change of -5 give -3, which the setter erases as no
// entry. The saturating sum keeps extreme counts from wrapping to the other sign.
void TerritoryStanding::AddOrRemoveStructures(StructureType type, int addOrRemove) {
    SetNumberOfStructures(type, SaturatingAdd(NumStructures(type), addOrRemove));
}

void TerritoryStanding::SetNumberOfStructures(StructureType type, int count) {
    // Work on a copy, since other standings may hold the same table.
    StructureCounts counts = Structures ? *Structures : StructureCounts();
    counts[type] = count;
    // This sweeps all types, not just the one being set, so zero or negative entries left from
    // elsewhere go too.
    SharedUtility::RemoveWhere(counts, [](const auto& entry) { return entry.second <= 0; });
    Structures = counts.empty() ? nullptr : std::make_shared<const StructureCounts>(std::move(counts));
}

bool TerritoryStanding::StructuresEqual(const std::shared_ptr<const StructureCounts>& first,
                                        const std::shared_ptr<const StructureCounts>& second) {
    // Both sides' keys must be checked. {City: 1} against {City: 1, Mine: 2} agrees on the first
    // side's types and differs only on the second's.
    const auto agreeOnTypesOf = [&](const std::shared_ptr<const StructureCounts>& side) {
        return !side || std::ranges::all_of(Keys(*side), [&](StructureType type) {
            return CountOf(first, type) == CountOf(second, type);
        });
    };
    return first == second || (agreeOnTypesOf(first) && agreeOnTypesOf(second));
}

// Seeing only the owner helps at the target, not at the source: from `Fogged` to `OwnerOnly` gives
// `OwnershipChange`, while from `OwnerOnly` to `Fogged` gives `Hidden`.
MoveActionFog TerritoryStanding::CanSeeAttack(StandingFogLevel from, StandingFogLevel to) {
    if (ZkUtility::AreArmiesVisible(from) || ZkUtility::AreArmiesVisible(to)) {
        return MoveActionFog::Visible;
    }
    return to == StandingFogLevel::OwnerOnly ? MoveActionFog::OwnershipChange : MoveActionFog::Hidden;
}

MoveActionFog TerritoryStanding::CanSeeWhoIsAttacking(StandingFogLevel from, StandingFogLevel to) {
    return CanSeeAttack(from, to);
}

// Stricter than `CanSeeAttack`: a viewer who merely sees the target, with the source hidden, gets
// `Success`, while the target's owner gets `Visible`.
MoveActionFog TerritoryStanding::CanSeeNumArmiesAttacking(StandingFogLevel from, StandingFogLevel to) {
    if (ZkUtility::AreArmiesVisible(from) || to == StandingFogLevel::You) {
        return MoveActionFog::Visible;
    }
    return to == StandingFogLevel::Visible ? MoveActionFog::Success : MoveActionFog::Hidden;
}

MoveActionFog TerritoryStanding::CanSeeNumAttackersDied(StandingFogLevel from, StandingFogLevel to) {
    return CanSeeNumArmiesAttacking(from, to);
}

// Not a mirror of the attackers' rule: seeing the source is not enough, it must be the viewer's
// own. From `Visible` to `OwnerOnly` gives `Hidden` here but `Visible` for the attackers' numbers.
MoveActionFog TerritoryStanding::CanSeeNumDefendersDied(StandingFogLevel from, StandingFogLevel to) {
    return from == StandingFogLevel::You || ZkUtility::AreArmiesVisible(to) ? MoveActionFog::Visible
                                                                            : MoveActionFog::Hidden;
}

void TerritoryStanding::ValidateModSet_OwnerPlayerID(const GameZk& game, PlayerIDType owner) {
    if (owner == NeutralPlayerID) {
        return;
    }
    // This special id must be handled before the player lookup, which would report it as an
    // invalid player.
    if (owner == AvailableForDistribution) {
        if (game.State != GameState::DistributingTerritories) {
            throw std::runtime_error(
                "Cannot set player to AvailableForDistribution on a game that's not in distribution mode");
        }
    } else if (!game.Players.contains(owner)) {
        throw std::runtime_error(fmt::format("PlayerID invalid: {}", owner));
    } else if (game.Players.at(owner).State != GamePlayerState::Playing) {
        throw std::runtime_error(
            fmt::format("PlayerID cannot be assigned to someone who's not in the game: {}", owner));
    }
}

// Both bounds are inclusive, so 0 and 100000 pass.
void TerritoryStanding::ValidateModSet_NumArmies(const Armies& armies) {
    if (armies.NumArmies() < 0) {
        throw std::runtime_error("Armies cannot be negative");
    }
    if (armies.NumArmies() > MostArmiesFromMod) {
        throw std::runtime_error(fmt::format("Armies cannot be greater than {}", MostArmiesFromMod));
    }
    if (armies.SpecialUnits().size() > kMostUnitsFromMod) {
        throw std::runtime_error(fmt::format("Territories cannot have more than {} special units", kMostUnitsFromMod));
    }
}

// Zero passes, since it means the same as having no entry.
void TerritoryStanding::ValidateModSet_Structures(const StructureCounts& structures) {
    if (std::ranges::any_of(Values(structures), [](int count) { return count < 0; })) {
        throw std::runtime_error("Structures cannot be negative");
    }
}

bool TerritoryStanding::operator==(const TerritoryStanding& other) const {
    return ID == other.ID && OwnerPlayerID == other.OwnerPlayerID && FogLevel == other.FogLevel &&
           NumArmies == other.NumArmies && StructuresEqual(Structures, other.Structures);
}

// Only the neutral id gets a word; the fog and distribution ids are printed as owners. Structures
// are left out.
std::string TerritoryStanding::ToString() const {
    const std::string owner = IsNeutral() ? "Neutral" : fmt::format("Owned by {}", OwnerPlayerID);
    return fmt::format("{}: {} - {}, Fog={}", ID, NumArmies.ToString(), owner, EnumName(FogLevel));
}

const XmlAttributeOrder& TerritoryStanding::XmlOrder() {
    // These names must match the ones `Fields` gives the owner and the armies.
    static const XmlAttributeOrder order{.First = {"o", "a"}};
    return order;
}

void TerritoryStanding::SeenOnly(SerializeHelper h, const char*, StandingFogLevel& level) {
    // Only `Visible` may be written; even `You` fails the assertion. Reading leaves the level
    // alone, so a new standing keeps its default, `Visible`.
    if (h.IsSerializing()) {
        Assert::Fatal(level == StandingFogLevel::Visible, "Fogged territories should never be saved");
    }
}

void TerritoryStanding::StructuresXml(SerializeHelper h, const char* name,
                                      std::shared_ptr<const StructureCounts>& structures) {
    if (h.IsSerializing()) {
        if (structures) {
            // The cast is needed because the one call serves both directions. The table may be
            // shared, so writing must leave it unchanged.
            h.DictionarySS(name, const_cast<StructureCounts&>(*structures));
        }
    } else if (h.Xml().FindChild(name)) {
        // Reading fills a fresh table before the pointer is swapped. An element without entries
        // gives an empty table, not null; a missing element leaves the pointer as it was.
        auto read = std::make_shared<StructureCounts>();
        h.DictionarySS(name, *read);
        structures = std::move(read);
    }
}

}  // namespace quorvel
