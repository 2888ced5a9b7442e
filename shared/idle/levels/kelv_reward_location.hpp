#pragma once

#include <functional>
#include <string>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {

/// A place of a level that can hold a reward: "t" and a territory id, or "b" and a bonus id. Every per-place map of
/// the Idle rules is keyed by this text.
class KelvRewardLocation {
public:
    explicit KelvRewardLocation(std::string identifier) : _identifier(std::move(identifier)) {}

    static std::string FromTerritory(TerritoryIDType terrID) { return "t" + terrID.ToString(); }
    static std::string FromBonus(BonusIDType bonusID) { return "b" + bonusID.ToString(); }

    const std::string& Identifier() const { return _identifier; }
    bool IsTerritory() const { return _identifier.starts_with('t'); }
    bool IsBonus() const { return _identifier.starts_with('b'); }
    /// Throw "Does not start with" for the other kind, and "Did not parse to int" for a rest that is no number.
    TerritoryIDType TerritoryID() const;
    BonusIDType BonusID() const;

    /// Calls the one that fits; an identifier that names neither throws.
    template <class Result>
    Result SwitchAndReturn(const std::function<Result(TerritoryIDType)>& onTerritory,
                           const std::function<Result(BonusIDType)>& onBonus) const {
        if (IsTerritory()) {
            return onTerritory(TerritoryID());
        }
        ThrowUnlessBonus();
        return onBonus(BonusID());
    }
    void Switch(const std::function<void(TerritoryIDType)>& onTerritory,
                const std::function<void(BonusIDType)>& onBonus) const;

    bool operator==(const KelvRewardLocation& other) const { return _identifier == other._identifier; }

private:
    void ThrowUnlessBonus() const;

    std::string _identifier;
};

}  // namespace quorvel
