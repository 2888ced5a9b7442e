/*
 * Turns the JSON metadata of a mod's unit into typed properties and back, and answers combat and
 * display questions from them. The text is what gets stored; the parsed form is a cache that
 * Properties fills and that is dropped whenever the text changes. Health lives beside the metadata
 * and decides whether the unit is worn down or dies to a threshold. Mods work through the builder,
 * whose Build creates a unit and writes the collected properties into its metadata.
 */
#include "shared/model/units/custom_special_unit.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/mods/script_error.hpp"

namespace quorvel {
namespace {

using namespace JsonValueUtility;

// These defaults stand in for members missing from the metadata and differ from those of
// CustomUnitProperties: "{}" reads as an attack power of 10 and a combat order of 3000, where a
// fresh builder has 0 for both.
CustomUnitProperties ReadProperties(const JsonValue& json) {
    const JsonValue* modID = FindMember(json, "ModID");
    return {
        .Name = GetStringOr(json, "Name", "CustomSpecialUnit"),
        .IncludeABeforeName = GetBoolOr(json, "includeA", false),
        .AttackPower = GetIntOr(json, "AttackPower", 10),
        .DefensePower = GetIntOr(json, "DefensePower", 10),
        .AttackPowerPercentage = GetFloatOr(json, "AttackPowerPercentage", 1),
        .DefensePowerPercentage = GetFloatOr(json, "DefensePowerPercentage", 1),
        .CombatOrder = GetIntOr(json, "CombatOrder", 3000),
        .DamageToKill = GetIntOr(json, "DamageToKill", 10),
        .DamageAbsorbedWhenAttacked = GetIntOr(json, "DamageAbsorbedWhenAttacked", 10),
        .CanBeGiftedWithGiftCard = GetBoolOr(json, "gift", true),
        .CanBeTransferredToTeammate = GetBoolOr(json, "trans", true),
        .CanBeAirliftedToSelf = GetBoolOr(json, "airself", true),
        .CanBeAirliftedToTeammate = GetBoolOr(json, "airteam", true),
        .IsVisibleToAllPlayers = GetBoolOr(json, "vis", false),
        .TextOverHeadOpt = GetNullableString(json, "TextOverHeadOpt"),
        .ImageFilename = GetNullableString(json, "img"),
        .ModData = GetNullableString(json, "ModData"),
        .ModID = modID ? std::optional(ModIDType(AsIntOrThrow(*modID, "ModID"))) : std::nullopt,
    };
}

// The keys must match those in ReadProperties. Members that it assumes to be non-zero or true are
// written unconditionally: a false "gift" that was left out would come back as true. The
// SetOrDelete calls are for members whose absence reads as false or null, except Name, which reads
// back as "CustomSpecialUnit".
void WriteProperties(JsonValue& json, const CustomUnitProperties& properties) {
    SetOrDeleteString(json, "Name", properties.Name);
    SetOrDeleteBool(json, "includeA", properties.IncludeABeforeName);
    SetNumber(json, "AttackPower", properties.AttackPower);
    SetNumber(json, "DefensePower", properties.DefensePower);
    SetNumber(json, "AttackPowerPercentage", properties.AttackPowerPercentage);
    SetNumber(json, "DefensePowerPercentage", properties.DefensePowerPercentage);
    SetNumber(json, "CombatOrder", properties.CombatOrder);
    SetNumber(json, "DamageToKill", properties.DamageToKill);
    SetNumber(json, "DamageAbsorbedWhenAttacked", properties.DamageAbsorbedWhenAttacked);
    SetBool(json, "gift", properties.CanBeGiftedWithGiftCard);
    SetBool(json, "trans", properties.CanBeTransferredToTeammate);
    SetBool(json, "airself", properties.CanBeAirliftedToSelf);
    SetBool(json, "airteam", properties.CanBeAirliftedToTeammate);
    SetOrDeleteBool(json, "vis", properties.IsVisibleToAllPlayers);
    SetOrDeleteString(json, "TextOverHeadOpt", properties.TextOverHeadOpt);
    SetOrDeleteString(json, "img", properties.ImageFilename);
    SetOrDeleteString(json, "ModData", properties.ModData);
    SetOrDeleteNumber(json, "ModID",
                      properties.ModID ? std::optional<double>(properties.ModID->GetValue()) : std::nullopt);
}

// The factor applies before the bonus: power 15 with factor 1.5 and bonus 10 gives 22.5, rounded
// to 23, and then 33. Both steps saturate instead of overflowing.
int ScaleAndAdd(int power, float factor, int bonus) {
    const int scaled =
        SharedUtility::RoundF(factor * static_cast<float>(power), Halves::AwayFromZero, BeyondRange::Saturates);
    return SaturatingAdd(scaled, bonus);
}

/// A name that stays inside its folder, whether it is put into a path or into an address.
bool IsPlainFilename(std::string_view name) {
    // The parameter is unsigned because the bytes of non-ASCII letters can be negative as plain
    // char, and would then be taken for control characters.
    const auto isSpecial = [](unsigned char c) {
        return c < ' ' || std::string_view("/\\:?#%").find(c) != std::string_view::npos;
    };
    // Refusing a leading dot excludes "..", which contains none of the special characters.
    return !name.empty() && name.front() != '.' && std::ranges::none_of(name, isSpecial);
}

void RequireNotNegative(double value, std::string_view property) {
    // NaN compares false with everything, so `value < 0` alone would let it through; isfinite
    // refuses it, and infinity as well. Zero passes.
    if (value < 0 || !std::isfinite(value)) {
        throw ScriptError(fmt::format("{} must be >= 0", property));
    }
}

}  // namespace

std::shared_ptr<CustomSpecialUnit> CustomSpecialUnit::Create(PlayerIDType owner) {
    auto unit = SpecialUnitOf::Create(owner);
    unit->SetMetadata(R"({"AttackPowerPercentage":1,"DefensePowerPercentage":1})");
    return unit;
}

void CustomSpecialUnit::SetMetadata(std::string metadata) {
    _metadata = std::move(metadata);
    // The cached properties describe the old text, and Properties would go on answering from them.
    _parsed.reset();
}

const CustomUnitProperties& CustomSpecialUnit::Properties() const {
    if (!_parsed) {
        // If parsing throws, the cache stays empty and the next call parses again. The returned
        // reference points into the cache, so do not keep it across SetMetadata.
        _parsed = std::make_shared<CustomUnitProperties>(ReadProperties(ParseObjectOrEmpty(_metadata)));
    }
    return *_parsed;
}

void CustomSpecialUnit::SetProperties(const CustomUnitProperties& properties) {
    JsonValue json = ParseObjectOrEmpty(_metadata);
    WriteProperties(json, properties);
    // This has to come last: `properties` may refer to this unit's own cache, which SetMetadata
    // drops.
    SetMetadata(Print(json));
}

std::optional<ModImage> CustomSpecialUnit::Image() const {
    const CustomUnitProperties& properties = Properties();
    if (!properties.ModID || !properties.ImageFilename || !IsPlainFilename(*properties.ImageFilename)) {
        return std::nullopt;
    }
    return ModImage{*properties.ModID, *properties.ImageFilename};
}

int CustomSpecialUnit::ModifyAttackPower(int attackPower) const {
    return ScaleAndAdd(attackPower, Properties().AttackPowerPercentage, Properties().AttackPower);
}

int CustomSpecialUnit::ModifyDefensePower(int defensePower) const {
    return ScaleAndAdd(defensePower, Properties().DefensePowerPercentage, Properties().DefensePower);
}

UnitDamage CustomSpecialUnit::CalcDamage(int damage) const {
    if (Health) {
        return DamageAgainstHealth(damage, *Health);
    }
    return DamageAgainstThreshold(damage, Properties().DamageToKill, Properties().DamageAbsorbedWhenAttacked);
}

SpecialUnitPtr CustomSpecialUnit::ApplyDamage(int damageDone) const {
    // Without health there is nowhere to record a wound, which matches the 0 that
    // CanTakeDamageWithoutDying returns for such a unit.
    Assert::Fatal(Health, "ApplyDamage called without health");
    const auto wounded = Copy();
    wounded->Health = SaturatingSubtract(*Health, damageDone);
    return wounded;
}

int CustomSpecialUnit::CanTakeDamageWithoutDying() const {
    return Health ? SaturatingSubtract(*Health, 1) : 0;
}

bool CustomSpecialUnit::CanBeAirlifted(bool toTeammate) const {
    return toTeammate ? Properties().CanBeAirliftedToTeammate : Properties().CanBeAirliftedToSelf;
}

std::string CustomSpecialUnit::ReadableString(bool capital, const PlayerNameFn&, bool) const {
    const char* article = !Properties().IncludeABeforeName ? "" : capital ? "A " : "a ";
    // Dereferencing Name relies on ReadProperties, which supplies a name when the metadata has
    // none. `capital` affects the article alone: "A Dragon" or "a Dragon", but a bare "dragon"
    // stays as it is.
    return article + *Properties().Name;
}

std::optional<std::string> CustomSpecialUnit::TextOverHead() const {
    if (!Properties().TextOverHeadOpt && Health) {
        return std::to_string(*Health);
    }
    return Properties().TextOverHeadOpt;
}

std::string CustomSpecialUnit::ToString() const {
    return fmt::format("{} {}", *Properties().Name, ID);
}

void CustomSpecialUnit::Fields(BinaryIO& io) {
    io("Health", Health);
    io("Metadata", _metadata);
    SpecialUnit::Fields(io);
    // Reading fills _metadata directly and bypasses SetMetadata, so the cache has to be dropped
    // here as well.
    if (io.IsReading()) {
        _parsed.reset();
    }
}

// Hexadecimal keeps the metadata's commas and bars out of the forms that hold this text.
std::string CustomSpecialUnit::SerializeSpecific() const {
    // Health 25 makes the text start with "25=", and no health with a bare "=", which is how
    // DeserializeSpecific tells a missing health from a health of 0.
    return (Health ? std::to_string(*Health) : "") + "=" + SharedUtility::ByteArrayToHexString(AsBytes(_metadata));
}

void CustomSpecialUnit::DeserializeSpecific(std::string_view text) {
    // Neither the number nor the hexadecimal digits can contain "=", so the first one is the
    // separator.
    const std::size_t delimiter = text.find('=');
    if (delimiter == std::string_view::npos) {
        throw FormatError(fmt::format("Delimiter not found in {}", text));
    }
    Health = delimiter > 0 ? std::optional(SharedUtility::ParseInt(text.substr(0, delimiter))) : std::nullopt;
    SetMetadata(std::string(AsText(SharedUtility::HexStringToByteArray(text.substr(delimiter + 1)))));
}

CustomSpecialUnitBuilder CustomSpecialUnitBuilder::Create(PlayerIDType owner) {
    return {{}, std::nullopt, owner};
}

CustomSpecialUnitBuilder CustomSpecialUnitBuilder::CreateCopy(const CustomSpecialUnit& unit) {
    // What carries over is the known properties, health and owner; other members of the unit's
    // metadata do not reach the unit that Build makes.
    return {unit.Properties(), unit.Health, unit.OwnerID};
}

std::shared_ptr<CustomSpecialUnit> CustomSpecialUnitBuilder::Build(std::optional<ModIDType> runningMod) const {
    // Slices the builder down to its properties, giving a local copy whose mod id can be filled in
    // while the builder stays as it was.
    CustomUnitProperties properties = *this;
    if (!properties.ModID) {
        properties.ModID = runningMod;
    }
    auto unit = CustomSpecialUnit::Create(OwnerID);
    unit->Health = Health;
    unit->SetProperties(properties);
    return unit;
}

void CustomSpecialUnitBuilder::ValidateModSet_Text(const std::optional<std::string>& value, std::string_view property,
                                                   int most) {
    // A null text passes, and so does one of exactly `most` units. A character outside the Basic
    // Multilingual Plane, such as U+1F600, counts as two.
    if (value && Utf16Length(*value) > most) {
        throw ScriptError(
            fmt::format("{} may be at most {} characters long, and is {}", property, most, Utf16Length(*value)));
    }
}

void CustomSpecialUnitBuilder::ValidateModSet_AttackPower(int value) {
    RequireNotNegative(value, "AttackPower");
}

void CustomSpecialUnitBuilder::ValidateModSet_DefensePower(int value) {
    RequireNotNegative(value, "DefensePower");
}

void CustomSpecialUnitBuilder::ValidateModSet_AttackPowerPercentage(float value) {
    RequireNotNegative(value, "AttackPowerPercentage");
}

void CustomSpecialUnitBuilder::ValidateModSet_DefensePowerPercentage(float value) {
    RequireNotNegative(value, "DefensePowerPercentage");
}

void CustomSpecialUnitBuilder::ValidateModSet_DamageToKill(int value) {
    RequireNotNegative(value, "DamageToKill");
}

void CustomSpecialUnitBuilder::ValidateModSet_DamageAbsorbedWhenAttacked(int value) {
    RequireNotNegative(value, "DamageAbsorbedWhenAttacked");
}

void CustomSpecialUnitBuilder::ValidateModSet_OwnerID(const GameZk& game, PlayerIDType value) {
    // Any player of this game will do, AIs included.
    if (!game.Players.contains(value)) {
        throw ScriptError(fmt::format("{} is not a valid PlayerID", value));
    }
}

}  // namespace quorvel
