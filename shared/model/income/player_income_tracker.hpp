#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shared/model/income/player_income.hpp"

namespace quorvel {

struct MapDetails;

/// How far the armies restricted to one bonus have been deployed.
struct PlayerIncomeProgress {
    BonusIDType Restriction;
    int Deployed = 0;
    int TotalToDeploy = 0;

    bool operator==(const PlayerIncomeProgress&) const = default;
};

/// Whether a deployment was recorded, and if not, why.
struct DeploymentOutcome {
    bool Recorded = true;
    int NumShort = 0;
    /// For diagnostics, not for players.
    std::string Reason;

    explicit operator bool() const { return Recorded; }
};

/// Keeps the books of one player's deployments in one turn. The map must outlive the tracker.
class PlayerIncomeTracker {
public:
    PlayerIncomeTracker(std::optional<PlayerIncome> income, const MapDetails& map);

    /// Replaces the income and keeps the deployments.
    void SupplyIncome(PlayerIncome income);
    /// Forgets the deployments.
    void Reset();

    /// The territory's first restricted bonus with room pays what it can, and free armies pay the rest. A refusal
    /// changes nothing; `allowNegative` overdraws the free armies instead. A negative number is a removal.
    DeploymentOutcome TryRecordUsedArmies(TerritoryIDType territoryID, int numArmies, bool allowNegative = false);
    bool TryRemoveUsedArmies(TerritoryIDType territoryID, int armiesToRemove);
    int MaxAdditionalCanDeployOn(TerritoryIDType territoryID) const;

    /// Every budget is spent exactly.
    bool FullyDeployed() const;
    /// Some budget is overdrawn.
    bool OverDeployedStrict() const;
    /// The total is overdrawn.
    bool OverDeployed() const;
    int RemainingUndeployed() const;
    int TotalArmiesDeployed() const;
    int FreeArmiesDeployed() const { return _freeArmiesDeployed; }
    int FreeArmiesUndeployed() const;
    int ArmiesDeployedToBonus(BonusIDType bonusID) const;

    std::vector<PlayerIncomeProgress> RestrictedBonusProgress() const;
    /// The free armies deployed, and those there are to deploy.
    std::pair<int, int> FreeProgress() const;

    std::string ToString() const;

private:
    const PlayerIncome& Income() const;
    int RoomIn(BonusIDType bonusID) const;
    std::optional<BonusIDType> FirstRestrictedBonus(TerritoryIDType territoryID, bool mustHaveRoom) const;
    void AddFree(TerritoryIDType territoryID, int armies);
    void CheckFreeMovingToBonus(BonusIDType bonusID);

    Dictionary<TerritoryIDType, int> _freeArmiesUsedOn;
    int _freeArmiesDeployed = 0;  ///< The sum of the above.
    Dictionary<BonusIDType, int> _armiesUsedOnBonuses;
    std::optional<PlayerIncome> _income;
    const MapDetails* _map;
};

}  // namespace quorvel
