#pragma once

#include <optional>
#include <string>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/json/json_value.hpp"

namespace quorvel {

/// The armies that a player deploys in one turn.
class PlayerIncome {
public:
    /// These may go anywhere.
    int FreeArmies = 0;
    /// These must go inside their bonus.
    Dictionary<BonusIDType, int> BonusRestrictions;

    int Total() const;
    bool ArmyCapInEffect() const { return _armyCapInEffect; }

    /// At most once for each bonus. Only restrictions added here share in later subtractions.
    void AddBonusArmies(BonusIDType bonusID, int armies);
    /// Takes armies evenly from the free ones and from each bonus.
    void SubtractArmies(int numToSubtract);
    /// Cuts the income down to the cap and returns the change, which is zero or negative.
    int ApplyArmyCap(int maxIncome);

    std::string ToString() const;

private:
    int SubtractOne(int numLeftToSubtract);
    void SubtractFree(int armies);

    bool _armyCapInEffect = false;
    Dictionary<BonusIDType, int> _bonusSubtractedFrom;
    int _freeArmiesSubtracted = 0;
};

/// A mod's adjustment of one player's income.
struct IncomeMod {
    PlayerIDType PlayerID;
    /// Armies added, or taken away when negative.
    int Mod = 0;
    std::string Message;
    /// The bonus that the armies are restricted to.
    std::optional<BonusIDType> BonusID;

    JsonValue Serialize() const;
    static IncomeMod Deserialize(const JsonValue& json);

    bool operator==(const IncomeMod&) const = default;
    std::string ToString() const;
};

}  // namespace quorvel
