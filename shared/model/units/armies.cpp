/*
 * Implements an army count with optional special units: its arithmetic, combat losses, and text
 * and binary forms. Add, Subtract and Cap leave their operands alone and return a value. A missing
 * unit list is held as a null pointer, which several methods test as a shortcut. Fog is a state of
 * its own: Add and Subtract return the left side unchanged when either side is fogged, while
 * SwapSpecialUnit and Cap refuse it.
 */
#include "shared/model/units/armies.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/strings.hpp"

namespace quorvel {
namespace {

constexpr std::uint16_t kSpecialUnitsVersion = 107;
constexpr int kFogMargin = 100000;

SpecialUnitList InCombatOrder(std::span<const SpecialUnitPtr> units) {
    return SharedUtility::OrderBy(units, &SpecialUnit::DamageOrder);
}

/// Unlike other lists, this one has a count of one byte and no presence flags.
void UnitFields(BinaryIO& io, SpecialUnitList& units) {
    // Checked before the narrowing cast, which would turn 256 units into a count of 0 and make the
    // resize below drop them all. When reading, the list arrives empty and the count from the
    // stream sizes it.
    Assert::Fatal(units.size() <= std::numeric_limits<std::uint8_t>::max(), "Too many special units to write: {}",
                  units.size());
    auto count = static_cast<std::uint8_t>(units.size());
    io(count);
    units.resize(count);
    for (SpecialUnitPtr& unit : units) {
        io.Bare(unit);
    }
}

}  // namespace

Armies::Armies(int count, SpecialUnitList specialUnits, bool fogged) : Armies(count) {
    _fogged = fogged;
    // An empty list leaves the pointer null, so that testing the pointer is enough to tell whether
    // there are units.
    if (!specialUnits.empty()) {
        Assert::Fatal(!SharedUtility::Contains(specialUnits, nullptr), "Special unit is null");
        _specialUnits = std::make_shared<SpecialUnitList>(std::move(specialUnits));
    }
}

void Armies::CheckNotFog(int count) {
    // Widened to 64 bits first, because the difference of two ints can overflow. Counts within
    // 100000 of FoggedCount are refused too, not just the exact value.
    Assert::Fatal(std::abs(std::int64_t{count} - FoggedCount) > kFogMargin, "Armies got set to fog ({})", count);
}

SpecialUnitPtr Armies::FindSpecialUnit(const Guid& id) const {
    const auto units = SpecialUnits();
    const auto found = std::ranges::find(units, id, &SpecialUnit::ID);
    return found == units.end() ? nullptr : *found;
}

Armies Armies::Add(const Armies& other) const {
    if (_fogged || other._fogged) {
        return *this;
    }
    const int count = SaturatingAdd(_numArmies, other._numArmies);
    if (!other._specialUnits) {
        return WithCount(count);
    }
    SpecialUnitList units = SharedUtility::ToVector(SpecialUnits());
    SharedUtility::AddRange(units, other.SpecialUnits());
    return {count, std::move(units)};
}

Armies Armies::Subtract(const Armies& other) const {
    if (_fogged || other._fogged) {
        return *this;
    }
    // Stops at zero: 5 minus 8 leaves 0. Units are removed by id, apart from the count, so some
    // can remain with 0 armies.
    const int count = std::max(0, SaturatingSubtract(_numArmies, other._numArmies));
    if (!other._specialUnits) {
        return WithCount(count);
    }
    return {count, SharedUtility::Where(SpecialUnits(), [&](const SpecialUnitPtr& unit) {
                return !other.ContainsSpecialUnit(unit->ID);
            })};
}

// Copies the pointer and not the list, so both values share one list, which must not be changed in
// place.
Armies Armies::WithCount(int count) const {
    Armies result(count);
    result._specialUnits = _specialUnits;
    return result;
}

// If no unit has the id `swapFrom`, the units come back as they were, without an error. A null
// `swapTo` for a matching unit trips the constructor's check.
Armies Armies::SwapSpecialUnit(const Guid& swapFrom, const SpecialUnitPtr& swapTo) const {
    Assert::Fatal(!_fogged, "Fogged");
    Assert::Fatal(_specialUnits, "No special units");
    return {_numArmies, SharedUtility::Select(SpecialUnits(), [&](const SpecialUnitPtr& unit) {
                return unit->ID == swapFrom ? swapTo : unit;
            })};
}

Armies Armies::Cap(const Armies& armies, const Armies& maxArmies) {
    Assert::Fatal(!armies._fogged, "Armies fogged");
    Assert::Fatal(!maxArmies._fogged, "MaxArmies fogged");
    if (maxArmies.IsEmpty()) {
        return {};
    }
    const auto isAllowed = [&](const SpecialUnitPtr& unit) { return maxArmies.ContainsSpecialUnit(unit->ID); };
    return {std::min(armies._numArmies, maxArmies._numArmies), SharedUtility::Where(armies.SpecialUnits(), isAllowed)};
}

// Callers must make sure there is a unit list, since the pointer is dereferenced right away. Each
// unit receives the power left by the one before, so order counts: doubling and then adding 3
// turns 5 into 13, the reverse into 16.
int Armies::PowerWithUnits(int (SpecialUnit::*modify)(int) const) const {
    // Bots ask this constantly, and nearly always of a lone commander.
    if (_specialUnits->size() == 1) {
        return std::invoke(modify, _specialUnits->front(), NumArmies());
    }
    int power = NumArmies();
    for (const SpecialUnitPtr& unit : InCombatOrder(SpecialUnits())) {
        power = std::invoke(modify, unit, power);
    }
    return power;
}

Armies Armies::CalculateKilled(int damage, Dictionary<Guid, int>& specialUnitDamage) const {
    const int count = NumArmies();
    // Plain armies absorb damage first: with 10 armies and one unit, damage 14 takes all 10 and
    // passes 4 to CalcDamage. The comparison is strict so that damage equal to the count still
    // reaches the units, with 0 remaining.
    if (damage < count || !_specialUnits) {
        return Armies(std::min(damage, count));
    }
    // Every unit has its say, even once no damage is left: a mod's unit may die of none.
    int remaining = SaturatingSubtract(damage, count);
    SpecialUnitList killed;
    for (const SpecialUnitPtr& unit : InCombatOrder(SpecialUnits())) {
        const UnitDamage outcome = unit->CalcDamage(remaining);
        remaining = outcome.Remaining;
        if (outcome.IsKilled) {
            killed.push_back(unit);
        } else if (outcome.Taken > 0) {
            // Adds to what the caller's dictionary already holds for a survivor; a killed unit
            // gets no entry here.
            SharedUtility::AddTo(specialUnitDamage, unit->ID, outcome.Taken);
        }
    }
    return {count, std::move(killed)};
}

bool Armies::operator==(const Armies& other) const {
    const auto sameUnit = [](const SpecialUnitPtr& a, const SpecialUnitPtr& b) { return a->SpecialUnitEquals(*b); };
    // Lists that hold equal units in a different order still compare equal.
    return NumArmies() == other.NumArmies() &&
           std::ranges::is_permutation(SpecialUnits(), other.SpecialUnits(), sameUnit);
}

std::string Armies::FormatArmies(bool capital, bool byPercent, const PlayerNameFn& playerName,
                                 std::optional<PlayerIDType> terrOwner, bool includeHealth) const {
    std::string text;
    if (_fogged) {
        text = capital ? "An unknown number of armies" : "an unknown number of armies";
    } else {
        text = byPercent ? fmt::format("{}% armies", _numArmies) : FormatIntArmies(_numArmies);
    }
    if (_specialUnits) {
        const auto describe = [&](const SpecialUnitPtr& unit) {
            return unit->ReadableStringPlusOwner(false, playerName, includeHealth, terrOwner);
        };
        text += " plus " + SharedUtility::AppendInEnglish(SharedUtility::Select(SpecialUnits(), describe));
    }
    return text;
}

std::string Armies::FormatIntArmies(int count, std::string_view adjective) {
    return fmt::format("{} {}{}{}", count, adjective, adjective.empty() ? "" : " ", count == 1 ? "army" : "armies");
}

// Writes the count and then one part per unit, with "|" between them. A unit's own text must not
// contain that sign, because DeserializeFromString splits at it.
std::string Armies::SerializeToString() const {
    std::string text = std::to_string(NumArmies());
    for (const SpecialUnitPtr& unit : SpecialUnits()) {
        text += "|" + unit->SerializeToString();
    }
    return text;
}

Armies Armies::DeserializeFromString(std::string_view raw) {
    const std::vector<std::string> parts = Split(raw, "|");
    const int count = SharedUtility::ParseInt(parts.at(0));
    // The count alone marks fog in this form, and any unit parts after it are ignored.
    if (count == FoggedCount) {
        return CreateFogged();
    }
    SpecialUnitList units;
    for (const std::string& part : std::span(parts).subspan(1)) {
        units.push_back(SpecialUnit::DeserializeFromString(part));
    }
    return {count, std::move(units)};
}

std::string Armies::ToString() const {
    const std::string units =
        SharedUtility::JoinStrings(SharedUtility::Select(SpecialUnits(), &SpecialUnit::ToString), "; ");
    return fmt::format("(NumArmies={}, Fogged={}, {})", NumArmies(), _fogged ? "True" : "False",
                       _specialUnits ? "specials=" + units : "No specials");
}

void Armies::Fields(BinaryIO& io) {
    bool fogged = _fogged;
    int count = _numArmies;
    SpecialUnitList units = io.IsReading() ? SpecialUnitList() : SharedUtility::ToVector(SpecialUnits());
    io(fogged, count);
    // Below version 107 the stream holds just the fog flag and the count, so reading yields no
    // units and writing leaves them out.
    if (io.Version() >= kSpecialUnitsVersion) {
        UnitFields(io, units);
    }
    // Rebuilds through the constructor, so that an empty list becomes null and a null unit is
    // refused.
    if (io.IsReading()) {
        *this = Armies(count, std::move(units), fogged);
    }
}

std::string UnfoggedArmiesForm::Write(const Armies& armies) const {
    // SerializeToString itself does not stop on fog, so the check has to come before it.
    Assert::Fatal(!armies.Fogged(), "Fogged armies should never be serialized");
    return armies.SerializeToString();
}

Armies UnfoggedArmiesForm::Read(std::string_view text) const {
    return Armies::DeserializeFromString(text);
}

}  // namespace quorvel
