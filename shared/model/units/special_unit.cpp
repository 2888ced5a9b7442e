#include "shared/model/units/special_unit.hpp"

#include <algorithm>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/model/units/bosses.hpp"
#include "shared/model/units/custom_special_unit.hpp"

namespace quorvel {
namespace {

struct UnitKindInfo {
    SpecialUnitKind Kind;
    std::string_view Prefix;
    std::shared_ptr<SpecialUnit> (*Create)();
};

template <class Unit>
std::shared_ptr<SpecialUnit> Blank() {
    return Unit::CreateForScenario();
}

constexpr UnitKindInfo kKinds[] = {
    {SpecialUnitKind::Commander, "cmdr", Blank<Commander>},
    {SpecialUnitKind::Boss1, "b1", Blank<Boss1>},
    {SpecialUnitKind::Boss2, "b2", Blank<Boss2>},
    {SpecialUnitKind::Boss3, "b3", Blank<Boss3>},
    {SpecialUnitKind::Boss4, "b4", Blank<Boss4>},
    {SpecialUnitKind::CustomSpecialUnit, "cust", Blank<CustomSpecialUnit>},
};

template <class Key>
const UnitKindInfo* FindKind(Key UnitKindInfo::*field, Key key) {
    const UnitKindInfo* info = std::ranges::find(kKinds, key, field);
    return info == std::end(kKinds) ? nullptr : info;
}

}  // namespace

std::shared_ptr<SpecialUnit> SpecialUnit::CreateForScenario(SpecialUnitKind kind) {
    auto unit = CreateFromToken(static_cast<std::uint8_t>(kind));
    Assert::Fatal(unit, "No handler");
    return unit;
}

KeyValueList<std::string, SpecialUnitKind> SpecialUnit::All(bool isLevel) {
    using enum SpecialUnitKind;
    if (!isLevel) {
        return {{"Commander", Commander}};
    }
    return {{"Commander", Commander}, {"Boss 1", Boss1}, {"Boss 2", Boss2}, {"Boss 3", Boss3}, {"Boss 4", Boss4}};
}

bool SpecialUnit::SpecialUnitEquals(const SpecialUnit& other) const {
    return ID == other.ID && OwnerID == other.OwnerID && Kind() == other.Kind() && EqualsSpecific(other);
}

SpecialUnitPtr SpecialUnit::ApplyDamage(int) const {
    throw std::runtime_error("ApplyDamage to unit that does not take damage");
}

void SpecialUnit::PostDeploy(const MapDetails&, const GameZk&, const GameStanding&, TerritoryIDType,
                             const AddOrderFn&) const {}

void SpecialUnit::OnKilled(const AddOrderFn&, TerritoryIDType, const MapDetails&, const GameStanding&) const {}

std::string SpecialUnit::ReadableStringPlusOwner(bool capital, const PlayerNameFn& playerName, bool includeHealth,
                                                 std::optional<PlayerIDType> terrOwner) const {
    std::string text = ReadableString(capital, playerName, includeHealth);
    if (terrOwner && terrOwner != OwnerID) {
        text += " owned by " + playerName(OwnerID);
    }
    return text;
}

std::string SpecialUnit::SerializeToString(bool ignoreIDAndOwner) const {
    const std::string identity = ignoreIDAndOwner ? "," : fmt::format("{},{}", ID, OwnerID);
    return fmt::format("{},{},{}", ShortReadablePrefix(), identity, SerializeSpecific());
}

std::shared_ptr<SpecialUnit> SpecialUnit::DeserializeFromString(std::string_view raw, bool ignoreIDAndOwner) {
    const std::vector<std::string> parts = Split(raw, ",");
    const UnitKindInfo* kind = FindKind<std::string_view>(&UnitKindInfo::Prefix, parts.at(0));
    if (!kind) {
        throw FormatError("No handler for: " + parts[0]);
    }
    auto unit = kind->Create();
    if (!ignoreIDAndOwner) {
        unit->ID = Guid::Parse(parts.at(1));
        unit->OwnerID = PlayerIDType(SharedUtility::ParseInt(parts.at(2)));
    }
    if (parts.size() > 3) {
        unit->DeserializeSpecific(parts[3]);
    }
    return unit;
}

std::string_view SpecialUnit::ShortReadablePrefix() const {
    return FindKind(&UnitKindInfo::Kind, Kind())->Prefix;
}

std::shared_ptr<SpecialUnit> SpecialUnit::CreateFromToken(std::uint8_t token) {
    const UnitKindInfo* kind = FindKind(&UnitKindInfo::Kind, static_cast<SpecialUnitKind>(token));
    return kind ? kind->Create() : nullptr;
}

void SpecialUnit::Fields(BinaryIO& io) {
    io("ID", ID);
    io("OwnerID", OwnerID);
}

UnitDamage SpecialUnit::DamageAgainstHealth(int damage, int health) {
    if (damage < health) {
        return {.Taken = damage};
    }
    return {.Remaining = SaturatingSubtract(damage, health), .IsKilled = true};
}

UnitDamage SpecialUnit::DamageAgainstThreshold(int damage, int toKill, int absorbed) {
    return {.Remaining = SaturatingSubtract(damage, absorbed), .IsKilled = damage >= toKill};
}

int Commander::ModifyAttackPower(int attackPower) const {
    return SaturatingAdd(attackPower, Power);
}

int Commander::ModifyDefensePower(int defensePower) const {
    return SaturatingAdd(defensePower, Power);
}

UnitDamage Commander::CalcDamage(int damage) const {
    return DamageAgainstThreshold(damage, Power, Power);
}

std::string Commander::ReadableString(bool capital, const PlayerNameFn& playerName, bool) const {
    const std::string name = OwnerID != PlayerIDType() && playerName ? playerName(OwnerID) : "";
    if (!name.empty()) {
        return name + " (commander)";
    }
    return capital ? "A commander" : "a commander";
}

std::string Commander::ToString() const {
    return fmt::format("Commander {}", ID);
}

}  // namespace quorvel
