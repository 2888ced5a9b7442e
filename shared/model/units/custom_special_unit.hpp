#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shared/model/units/special_unit.hpp"

namespace quorvel {

/// All that a mod decides about one of its units, health aside. The defaults are those of a fresh builder.
struct CustomUnitProperties {
    /// Always present in a built unit.
    std::optional<std::string> Name;
    bool IncludeABeforeName = false;
    int AttackPower = 0;
    int DefensePower = 0;
    /// Factors, so 1 changes nothing. They scale the armies and all units earlier in the combat order.
    float AttackPowerPercentage = 1;
    float DefensePowerPercentage = 1;
    int CombatOrder = 0;
    int DamageToKill = 0;
    int DamageAbsorbedWhenAttacked = 0;
    bool CanBeGiftedWithGiftCard = false;
    bool CanBeTransferredToTeammate = false;
    bool CanBeAirliftedToSelf = false;
    bool CanBeAirliftedToTeammate = false;
    bool IsVisibleToAllPlayers = false;
    std::optional<std::string> TextOverHeadOpt;
    /// As the mod wrote it. Load a picture only through `CustomSpecialUnit::Image`.
    std::optional<std::string> ImageFilename;
    std::optional<std::string> ModData;
    std::optional<ModIDType> ModID;

    bool operator==(const CustomUnitProperties&) const = default;
};

/// One of a mod's own pictures.
struct ModImage {
    ModIDType ModID;
    std::string Filename;
};

/// A unit that a mod defines. Its properties travel as a JSON text, which is kept as it came.
class CustomSpecialUnit final : public SpecialUnitOf<CustomSpecialUnit, SpecialUnitKind::CustomSpecialUnit> {
public:
    /// With health the unit is worn down; without, it dies to `DamageToKill` or not at all.
    std::optional<int> Health;

    static std::shared_ptr<CustomSpecialUnit> Create(PlayerIDType owner);

    const std::string& Metadata() const { return _metadata; }
    void SetMetadata(std::string metadata);
    /// Parsed on first use, which is when malformed metadata throws.
    const CustomUnitProperties& Properties() const;
    /// Leaves the metadata's other members as they are.
    void SetProperties(const CustomUnitProperties& properties);

    /// The unit's picture, provided that it names a plain file of its own mod and no path or address.
    std::optional<ModImage> Image() const;

    int DamageOrder() const override { return Properties().CombatOrder; }
    int ModifyAttackPower(int attackPower) const override;
    int ModifyDefensePower(int defensePower) const override;
    UnitDamage CalcDamage(int damage) const override;
    SpecialUnitPtr ApplyDamage(int damageDone) const override;
    int CanTakeDamageWithoutDying() const override;

    bool CanBeGiftedViaGiftCard() const override { return Properties().CanBeGiftedWithGiftCard; }
    bool CanBeTransferredToTeammateFn() const override { return Properties().CanBeTransferredToTeammate; }
    bool CanBeAirlifted(bool toTeammate) const override;
    bool IsAlwaysVisible() const override { return Properties().IsVisibleToAllPlayers; }

    std::string ReadableString(bool capital, const PlayerNameFn& playerName, bool includeHealth) const override;
    std::optional<std::string> TextOverHead() const override;
    std::string ToString() const override;

    void Fields(BinaryIO& io) override;

private:
    std::string SerializeSpecific() const override;
    void DeserializeSpecific(std::string_view text) override;

    std::string _metadata = "{}";
    mutable std::shared_ptr<const CustomUnitProperties> _parsed;
};

/// What a mod fills in to make a unit, since a unit cannot be changed.
struct CustomSpecialUnitBuilder : CustomUnitProperties {
    std::optional<int> Health;
    PlayerIDType OwnerID;

    static CustomSpecialUnitBuilder Create(PlayerIDType owner);
    static CustomSpecialUnitBuilder CreateCopy(const CustomSpecialUnit& unit);

    /// A new unit every time. It belongs to the mod of the unit that was copied, or else to the running one.
    std::shared_ptr<CustomSpecialUnit> Build(std::optional<ModIDType> runningMod = std::nullopt) const;

    // Checks of what a mod writes; they throw `ScriptError`. The other properties take any value.
    static void ValidateModSet_AttackPower(int value);
    static void ValidateModSet_DefensePower(int value);
    static void ValidateModSet_AttackPowerPercentage(float value);
    static void ValidateModSet_DefensePowerPercentage(float value);
    static void ValidateModSet_DamageToKill(int value);
    static void ValidateModSet_DamageAbsorbedWhenAttacked(int value);
    static void ValidateModSet_OwnerID(const GameZk& game, PlayerIDType value);
    /// The longest texts that a mod may give a unit, in UTF-16 units: a unit is copied with every standing, order
    /// and turn that holds it, so each text is far shorter than what a mod may otherwise keep.
    static constexpr int MostNameLength = 1000;
    static constexpr int MostModDataLength = 100'000;
    static void ValidateModSet_Text(const std::optional<std::string>& value, std::string_view property, int most);
};

}  // namespace quorvel
