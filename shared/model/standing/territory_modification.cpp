/*
 * Applies a requested change of owner, armies, special units and structures to one territory, and
 * compares, prints, checks and saves such changes. Apply works on the standing it is given and
 * leaves the armies to ChangeArmies; in both, values are set before others are added, so a change
 * that does both builds on the set value. The ValidateModSet functions throw ScriptError for
 * values a script may not use. Apply does not call them and asserts only that the territory is the
 * right one.
 */
#include "shared/model/standing/territory_modification.hpp"

#include <algorithm>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/lambda_disposal.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/xml/xml_fields.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/mods/script_error.hpp"

namespace quorvel {
namespace {

constexpr std::size_t kMostUnitsAdded = 4;

// In XML a special unit is held as the text of its own serialization.
struct SpecialUnitForm {
    static std::string Write(const SpecialUnitPtr& unit) { return unit->SerializeToString(); }
    static SpecialUnitPtr Read(std::string_view text) { return SpecialUnit::DeserializeFromString(text); }
};

template <class Container>
bool SameEntries(const std::optional<Container>& first, const std::optional<Container>& second) {
    // The order of entries does not matter, but an absent container and an empty one are
    // different.
    return first && second ? std::ranges::is_permutation(*first, *second) : !first && !second;
}

// Changes the armies in the order set, add, add units, remove units, and limits the count at the
// end.
void ChangeArmies(const TerritoryModification& change, Armies& armies, std::optional<int> mostArmies) {
    const int before = armies.NumArmies();
    // Runs when the function is left, by the early return too. The limit stops growth but never
    // takes away what was there: with a limit of 8, going from 3 to 13 ends at 8, while going from
    // 10 to 15 ends at 10.
    const LambdaDisposal cap([&] {
        if (mostArmies && armies.NumArmies() > std::max(before, *mostArmies)) {
            armies = armies.WithCount(std::max(before, *mostArmies));
        }
    });
    if (change.SetArmiesTo) {
        armies = armies.WithCount(*change.SetArmiesTo);
    }
    // Tested after SetArmiesTo, which therefore also reaches fogged armies. The later steps build
    // on the present count and units, so they are skipped under fog.
    if (armies.Fogged()) {
        return;
    }
    if (change.AddArmies) {
        // Setting 5 and adding -7 ends at 0, since the count may not fall below zero.
        armies = armies.WithCount(std::max(0, SaturatingAdd(armies.NumArmies(), *change.AddArmies)));
    }
    armies = armies.Add(Armies(0, change.AddSpecialUnits));
    if (change.RemoveSpecialUnitsOpt) {
        const auto stays = [&](const SpecialUnitPtr& unit) {
            return !change.RemoveSpecialUnitsOpt->contains(unit->ID);
        };
        // Removal comes after adding, so a unit named in both lists ends up gone. The count is
        // carried over unchanged.
        armies = Armies(armies.NumArmies(), SharedUtility::Where(armies.SpecialUnits(), stays));
    }
}

}  // namespace

void TerritoryModification::Apply(TerritoryStanding& territory, std::optional<int> mostArmies) const {
    Assert::Fatal(territory.ID == TerritoryID, "Terr ID mismatch");
    territory.OwnerPlayerID = SetOwnerOpt.value_or(territory.OwnerPlayerID);
    ChangeArmies(*this, territory.NumArmies, mostArmies);
    // Set counts go first: setting a type to 2 and adding 1 gives 3. An absent list is treated as
    // an empty one.
    for (const auto& [type, count] : SetStructuresOpt.value_or(StructureCounts())) {
        territory.SetNumberOfStructures(type, count);
    }
    for (const auto& [type, count] : AddStructuresOpt.value_or(StructureCounts())) {
        territory.AddOrRemoveStructures(type, count);
    }
}

bool TerritoryModification::operator==(const TerritoryModification& other) const {
    // Units are compared by ID alone and in any order, so two changes are equal even if units with
    // the same ID differ in other ways.
    return TerritoryID == other.TerritoryID && SetOwnerOpt == other.SetOwnerOpt && SetArmiesTo == other.SetArmiesTo &&
           AddArmies == other.AddArmies &&
           std::ranges::is_permutation(AddSpecialUnits, other.AddSpecialUnits, {}, &SpecialUnit::ID,
                                       &SpecialUnit::ID) &&
           SameEntries(SetStructuresOpt, other.SetStructuresOpt) &&
           SameEntries(AddStructuresOpt, other.AddStructuresOpt) &&
           SameEntries(RemoveSpecialUnitsOpt, other.RemoveSpecialUnitsOpt);
}

std::string TerritoryModification::ToString() const {
    using namespace SharedUtility;
    const auto describe = [](const auto& entry) { return fmt::format("{}={}", EnumName(entry.first), entry.second); };
    // Special units appear only as a number, and AddArmies, AddStructuresOpt and
    // RemoveSpecialUnitsOpt do not appear at all. Equal texts therefore do not mean equal changes.
    return fmt::format("Tid={} Owner={} Armies={} SpecialUnits={} SetStructuresOpt={}", TerritoryID,
                       TextOf(SetOwnerOpt), TextOf(SetArmiesTo), AddSpecialUnits.size(),
                       SetStructuresOpt ? JoinToStrings(Select(*SetStructuresOpt, describe), ", ") : "null");
}

void TerritoryModification::ValidateModSet_SetOwnerOpt(const GameZk& game, std::optional<PlayerIDType> owner) {
    // No owner means no change and passes. Neutral has to be let through by name, since it need
    // not be among the game's players.
    if (owner && owner != TerritoryStanding::NeutralPlayerID && !game.Players.contains(*owner)) {
        throw ScriptError("TerritoryModification SetOwner can only be assigned to a player or neutral");
    }
}

void TerritoryModification::ValidateModSet_SetArmiesTo(std::optional<int> armies) {
    // An absent value counts as 0 and passes, as does 0 itself.
    if (armies.value_or(0) < 0) {
        throw ScriptError("SetArmiesTo cannot be negative");
    }
}

void TerritoryModification::ValidateModSet_AddSpecialUnits(const SpecialUnitList& units) {
    // Four units pass and five are refused.
    if (units.size() > kMostUnitsAdded) {
        throw ScriptError(fmt::format("Cannot add more than {} special units", kMostUnitsAdded));
    }
}

void TerritoryModification::ValidateModSet_SetStructuresOpt(const std::optional<StructureCounts>& structures) {
    if (structures && std::ranges::any_of(Values(*structures), [](int count) { return count < 0; })) {
        throw ScriptError("Cannot have negative structures");
    }
}

template <class IO>
void TerritoryModification::Fields(IO& io) {
    io("AddArmies", AddArmies);
    io("AddSpecialUnits", AddSpecialUnits, XmlAs(SpecialUnitForm()), XmlOr(SpecialUnitList()));
    io("AddStructuresOpt", AddStructuresOpt);
    io("RemoveSpecialUnitsOpt", RemoveSpecialUnitsOpt);
    io("SetArmiesTo", SetArmiesTo);
    io("SetOwnerOpt", SetOwnerOpt);
    io("SetStructuresOpt", SetStructuresOpt);
    io("TerritoryID", TerritoryID);
}

template void TerritoryModification::Fields(BinaryIO&);
template void TerritoryModification::Fields(XmlFields&);

const XmlAttributeOrder& TerritoryModification::XmlOrder() {
    // The attributes from Z to A, the elements as they came to be.
    static const XmlAttributeOrder order{
        .Children = {"AddSpecialUnits", "SetStructuresOpt", "AddStructuresOpt", "RemoveSpecialUnitsOpt"}};
    return order;
}

void TerritoryModification::DoSerialize(SerializeHelper h) {
    // Goes through the list in Fields, so a new member belongs there; XmlOrder needs it as well if
    // it is written as an element.
    ListedXml()(h, *this);
}

}  // namespace quorvel
