#pragma once

#include "shared/model/units/special_unit.hpp"

namespace quorvel {

/// A unit that single-player levels give to the computer. It adds its power to the stack it stands on.
class Boss : public SpecialUnit {
public:
    virtual int Power() const = 0;

    int ModifyAttackPower(int attackPower) const final;
    int ModifyDefensePower(int defensePower) const final;
    bool IsAlwaysVisible() const override { return true; }
    bool IsBoss() const final { return true; }
    std::string ReadableString(bool capital, const PlayerNameFn& playerName, bool includeHealth) const override;
    std::optional<std::string> TextOverHead() const final;

protected:
    /// 1 to 4, as boss events name it.
    int Number() const { return static_cast<int>(Kind()) - static_cast<int>(SpecialUnitKind::Boss1) + 1; }
};

/// A boss that is worn down: its power is the health it has left.
class HealthBoss : public Boss {
public:
    static constexpr int MaxHealth = 400;

    int Health = MaxHealth;

    int Power() const final { return Health; }
    UnitDamage CalcDamage(int damage) const final;
    SpecialUnitPtr ApplyDamage(int damageDone) const final;
    int CanTakeDamageWithoutDying() const final;
    std::string ReadableString(bool capital, const PlayerNameFn& playerName, bool includeHealth) const override;
    std::string ToString() const final;

    void Fields(BinaryIO& io) final;

private:
    bool EqualsSpecific(const SpecialUnit& other) const final;
    std::string SerializeSpecific() const final;
    void DeserializeSpecific(std::string_view text) final;
};

/// A boss that is killed in one blow or not at all, and whose power depends on its stage.
class StagedBoss : public Boss {
public:
    static constexpr int LastStage = 3;

    int Stage = 1;

    UnitDamage CalcDamage(int damage) const final;
    std::string ToString() const final;

    void Fields(BinaryIO& io) final;

protected:
    bool HasValidStage() const { return Stage >= 1 && Stage <= LastStage; }

private:
    bool EqualsSpecific(const SpecialUnit& other) const final;
    std::string SerializeSpecific() const final;
    void DeserializeSpecific(std::string_view text) final;
};

/// Raises more armies every fifth turn.
class Boss1 final : public SpecialUnitOf<Boss1, SpecialUnitKind::Boss1, HealthBoss> {
public:
    int DamageOrder() const override { return 4000; }
    void PostDeploy(const MapDetails& map, const GameZk& game, const GameStanding& standing, TerritoryIDType terrID,
                    const AddOrderFn& addOrder) const override;
};

/// Grows on turns 10 and 13.
class Boss2 final : public SpecialUnitOf<Boss2, SpecialUnitKind::Boss2, StagedBoss> {
public:
    int Power() const override;
    int DamageOrder() const override { return 4001; }
    void PostDeploy(const MapDetails& map, const GameZk& game, const GameStanding& standing, TerritoryIDType terrID,
                    const AddOrderFn& addOrder) const override;
    /// The same boss at its next stage.
    SpecialUnitPtr StageUp() const;
};

/// Scatters weaker clones of itself when it dies.
class Boss3 final : public SpecialUnitOf<Boss3, SpecialUnitKind::Boss3, StagedBoss> {
public:
    static std::shared_ptr<Boss3> Create(PlayerIDType owner, int stage = 1);

    int Power() const override;
    int DamageOrder() const override { return 4002; }
    bool IsAlwaysVisible() const override { return false; }
    void OnKilled(const AddOrderFn& addOrder, TerritoryIDType terrOn, const MapDetails& map,
                  const GameStanding& standing) const override;
    std::string ReadableString(bool capital, const PlayerNameFn& playerName, bool includeHealth) const override;
};

/// Raids in and around the human player's lands every third turn.
class Boss4 final : public SpecialUnitOf<Boss4, SpecialUnitKind::Boss4, HealthBoss> {
public:
    int DamageOrder() const override { return 4004; }
    void PostDeploy(const MapDetails& map, const GameZk& game, const GameStanding& standing, TerritoryIDType terrID,
                    const AddOrderFn& addOrder) const override;
    std::string ReadableString(bool capital, const PlayerNameFn& playerName, bool includeHealth) const override;
};

}  // namespace quorvel
