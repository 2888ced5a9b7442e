#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class BinaryIO;
class GameOrder;
class GameZk;
class SpecialUnit;
struct GameStanding;
struct MapDetails;

/// A unit never changes once it is placed, so standings share it; damage and promotion make a changed copy.
using SpecialUnitPtr = std::shared_ptr<const SpecialUnit>;
using SpecialUnitList = std::vector<SpecialUnitPtr>;

/// Gives a player's name, or empty text when there is none.
using PlayerNameFn = std::function<std::string(PlayerIDType)>;
/// Takes an order that a unit adds to the turn being resolved.
using AddOrderFn = std::function<void(std::shared_ptr<GameOrder>)>;

/// The values are the units' type tokens.
enum class SpecialUnitKind : std::uint8_t { Commander = 1, Boss1, Boss2, Boss3, Boss4, CustomSpecialUnit };

/// What one unit makes of the damage that reaches it.
struct UnitDamage {
    /// Passes on to the next unit. It is negative when this one absorbs more than there was.
    int Remaining = 0;
    /// The wound of a unit that survives.
    int Taken = 0;
    bool IsKilled = false;
};

/// A named piece that stands on a territory beside its armies: a commander, a boss or a mod's unit.
class SpecialUnit {
public:
    /// All zeros, like the owner, for a placeholder in a scenario.
    Guid ID;
    PlayerIDType OwnerID;

    virtual ~SpecialUnit() = default;

    /// A scenario's placeholder of the given kind.
    static std::shared_ptr<SpecialUnit> CreateForScenario(SpecialUnitKind kind);
    /// The kinds that the scenario editor offers, with their names.
    static KeyValueList<std::string, SpecialUnitKind> All(bool isLevel);

    virtual SpecialUnitKind Kind() const = 0;
    /// A copy with the same id, to be changed before it is placed.
    virtual std::shared_ptr<SpecialUnit> Clone() const = 0;
    bool SpecialUnitEquals(const SpecialUnit& other) const;

    /// This unit as a `Unit`, or null when it is of another kind.
    template <class Unit>
    const Unit* TryAs() const {
        return dynamic_cast<const Unit*>(this);
    }

    // Combat. The units of a stack act, and take damage, in ascending `DamageOrder`.
    virtual int DamageOrder() const = 0;
    virtual int ModifyAttackPower(int attackPower) const = 0;
    virtual int ModifyDefensePower(int defensePower) const = 0;
    virtual UnitDamage CalcDamage(int damage) const = 0;
    /// The wounded copy. Only units with health have one.
    virtual SpecialUnitPtr ApplyDamage(int damageDone) const;
    /// The largest damage that the unit survives as a wound.
    virtual int CanTakeDamageWithoutDying() const { return 0; }

    virtual bool CanBeGiftedViaGiftCard() const { return false; }
    virtual bool CanBeTransferredToTeammateFn() const { return false; }
    virtual bool CanBeAirlifted(bool toTeammate) const { return !toTeammate; }
    /// Every player sees the unit through the fog.
    virtual bool IsAlwaysVisible() const { return false; }
    virtual bool IsBoss() const { return false; }

    /// Called every turn, after the deployments, for each unit on the map.
    virtual void PostDeploy(const MapDetails& map, const GameZk& game, const GameStanding& standing,
                            TerritoryIDType terrID, const AddOrderFn& addOrder) const;
    virtual void OnKilled(const AddOrderFn& addOrder, TerritoryIDType terrOn, const MapDetails& map,
                          const GameStanding& standing) const;

    // Texts for players.
    virtual std::string ReadableString(bool capital, const PlayerNameFn& playerName, bool includeHealth) const = 0;
    /// Also names the unit's owner where that is not the territory's.
    std::string ReadableStringPlusOwner(bool capital, const PlayerNameFn& playerName, bool includeHealth,
                                        std::optional<PlayerIDType> terrOwner) const;
    /// What the map draws over the unit.
    virtual std::optional<std::string> TextOverHead() const { return std::nullopt; }

    // The stored text form: "prefix,id,owner,fields".
    std::string SerializeToString(bool ignoreIDAndOwner = false) const;
    static std::shared_ptr<SpecialUnit> DeserializeFromString(std::string_view raw, bool ignoreIDAndOwner = false);
    std::string_view ShortReadablePrefix() const;

    virtual std::string ToString() const = 0;

    std::uint8_t GetToken() const { return static_cast<std::uint8_t>(Kind()); }
    static std::shared_ptr<SpecialUnit> CreateFromToken(std::uint8_t token);
    virtual void Fields(BinaryIO& io);

protected:
    SpecialUnit() = default;
    SpecialUnit(const SpecialUnit&) = default;
    SpecialUnit& operator=(const SpecialUnit&) = default;

    /// The unit absorbs all that it survives, and as much as its health when it dies.
    static UnitDamage DamageAgainstHealth(int damage, int health);
    /// The unit is never wounded, and absorbs the same whether it dies or not.
    static UnitDamage DamageAgainstThreshold(int damage, int toKill, int absorbed);

private:
    /// `other` is of the same kind.
    virtual bool EqualsSpecific(const SpecialUnit&) const { return true; }
    /// The kind's own fields, as text without a comma.
    virtual std::string SerializeSpecific() const { return {}; }
    virtual void DeserializeSpecific(std::string_view) {}
};

/// Supplies what every kind of unit would otherwise repeat.
template <class Unit, SpecialUnitKind UnitKind, class Base = SpecialUnit>
class SpecialUnitOf : public Base {
public:
    /// A new unit with a fresh id.
    static std::shared_ptr<Unit> Create(PlayerIDType owner) {
        auto unit = CreateForScenario();
        unit->ID = Guid::NewGuid();
        unit->OwnerID = owner;
        return unit;
    }

    /// A placeholder without id or owner, which the distribution of territories turns into a real unit.
    static std::shared_ptr<Unit> CreateForScenario() { return std::make_shared<Unit>(); }

    SpecialUnitKind Kind() const final { return UnitKind; }
    std::shared_ptr<SpecialUnit> Clone() const final { return Copy(); }

protected:
    std::shared_ptr<Unit> Copy() const { return std::make_shared<Unit>(static_cast<const Unit&>(*this)); }
};

/// Worth seven armies, and the last of its stack to die.
class Commander final : public SpecialUnitOf<Commander, SpecialUnitKind::Commander> {
public:
    static constexpr int Power = 7;

    int DamageOrder() const override { return 10000; }
    int ModifyAttackPower(int attackPower) const override;
    int ModifyDefensePower(int defensePower) const override;
    UnitDamage CalcDamage(int damage) const override;
    std::string ReadableString(bool capital, const PlayerNameFn& playerName, bool includeHealth) const override;
    std::string ToString() const override;
};

}  // namespace quorvel
