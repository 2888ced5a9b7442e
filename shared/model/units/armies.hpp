#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shared/model/units/special_unit.hpp"

namespace quorvel {

/// A number of armies with the special units among them, or the fact that the viewer cannot see them. An immutable
/// value whose copies share the list of units, so that copying never allocates.
class Armies {
public:
    /// The count that fogged armies report.
    static constexpr int FoggedCount = -404040404;

    Armies() = default;
    /// Fails for a count near `FoggedCount`, which can only come from arithmetic on fogged armies.
    explicit Armies(int count) : _numArmies(count) {
        if (count < 0) [[unlikely]] {
            CheckNotFog(count);
        }
    }
    Armies(int count, SpecialUnitList specialUnits, bool fogged = false);
    static Armies CreateFogged() { return {0, {}, true}; }

    bool Fogged() const { return _fogged; }
    int NumArmies() const { return _fogged ? FoggedCount : _numArmies; }
    int ArmiesOrZero() const { return _fogged ? 0 : _numArmies; }
    bool HasSpecialUnits() const { return _specialUnits != nullptr; }
    std::span<const SpecialUnitPtr> SpecialUnits() const {
        return _specialUnits ? std::span(*_specialUnits) : std::span<const SpecialUnitPtr>();
    }
    bool IsEmpty() const { return !_fogged && _numArmies == 0 && !_specialUnits; }

    /// The unit with that id, or null.
    SpecialUnitPtr FindSpecialUnit(const Guid& id) const;
    bool ContainsSpecialUnit(const Guid& id) const { return FindSpecialUnit(id) != nullptr; }

    /// With fog on either side these give this value unchanged. A sum saturates and a difference stops at zero.
    [[nodiscard]] Armies Add(const Armies& other) const;
    [[nodiscard]] Armies Subtract(const Armies& other) const;
    /// The same units with another count, visible.
    [[nodiscard]] Armies WithCount(int count) const;
    [[nodiscard]] Armies SwapSpecialUnit(const Guid& swapFrom, const SpecialUnitPtr& swapTo) const;
    /// As much of `armies` as `maxArmies` also holds.
    static Armies Cap(const Armies& armies, const Armies& maxArmies);

    int AttackPower() const { return _specialUnits ? PowerWithUnits(&SpecialUnit::ModifyAttackPower) : NumArmies(); }
    int DefensePower() const { return _specialUnits ? PowerWithUnits(&SpecialUnit::ModifyDefensePower) : NumArmies(); }
    int AttackPowerOr(int whenFogged) const { return _fogged ? whenFogged : AttackPower(); }
    int DefensePowerOr(int whenFogged) const { return _fogged ? whenFogged : DefensePower(); }

    /// What the damage kills, attacking or defending: armies first, then units in combat order. The wounds of the
    /// units that survive are added to `specialUnitDamage`.
    Armies CalculateKilled(int damage, Dictionary<Guid, int>& specialUnitDamage) const;

    /// Units compare by id, owner and their own fields, in any order.
    bool operator==(const Armies& other) const;

    /// "5 armies plus a commander"
    std::string FormatArmies(bool capital, bool byPercent, const PlayerNameFn& playerName,
                             std::optional<PlayerIDType> terrOwner = std::nullopt, bool includeHealth = false) const;
    /// "1 army", or "3 neutral armies" with the adjective "neutral".
    static std::string FormatIntArmies(int count, std::string_view adjective = {});

    /// The stored text form: the count, then each unit after a "|".
    std::string SerializeToString() const;
    static Armies DeserializeFromString(std::string_view raw);

    std::string ToString() const;

    /// Armies travel without a presence flag: list them with `io.Bare`.
    void Fields(BinaryIO& io);

private:
    static void CheckNotFog(int count);
    int PowerWithUnits(int (SpecialUnit::*modify)(int) const) const;

    /// Null rather than empty.
    std::shared_ptr<const SpecialUnitList> _specialUnits;
    int _numArmies = 0;
    bool _fogged = false;
};

/// The stored text form of armies, in the files that never hold fogged ones.
struct UnfoggedArmiesForm {
    std::string Write(const Armies& armies) const;
    Armies Read(std::string_view text) const;
};

}  // namespace quorvel
