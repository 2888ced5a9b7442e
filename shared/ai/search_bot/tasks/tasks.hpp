#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/ai/search_bot/move/moves.hpp"

// The tasks of the bot's turn. Each plans and never changes the maps: it returns moves, or null when it finds
// nothing worth doing, and its caller commits and merges what it returns.
namespace quorvel::Veduridevev {

namespace AttackTerritoryTask {
/// Every idle army next to the target, and the whole deployment on the strongest neighbour, if it kills at least as
/// many as it loses.
MovesPtr CalculateAttackTerritoryTask(BotMain& state, BotTerritory& opponentTerritory, int maxDeployment);
}  // namespace AttackTerritoryTask

namespace BreakTerritoryTask {
/// The plan for the largest assumed opponent deployment that still fits; never null, perhaps empty.
MovesPtr CalculateBreakTerritoryTask(BotMain& state, BotTerritory& opponentTerritory, int maxDeployment,
                                     DeploymentType lowerConservativeLevel, DeploymentType upperConservativeLevel,
                                     const std::string& source);
MovesPtr CalculateBreakTerritoryMoves(BotMain& state, BotTerritory& opponentTerritory, int maxDeployment,
                                      int opponentDeployment, const std::string& source);
}  // namespace BreakTerritoryTask

namespace BreakTerritoriesTask {
MovesPtr CalculateBreakTerritoriesTask(BotMain& state, const TerritoryRefs& territoriesToBreak, int maxDeployment,
                                       DeploymentType lowerConservativeLevel, DeploymentType upperConservativeLevel);
}

namespace OneHitBreakTerritoryTask {
MovesPtr CalculateBreakTerritoryTask(BotMain& state, BotTerritory& opponentTerritory, int maxDeployment,
                                     DeploymentType conservativeLevel);
}

namespace DefendTerritoryTask {
MovesPtr CalculateDefendTerritoryTask(BotMain& state, BotTerritory& territoryToDefend, int maxDeployment,
                                      bool useBackgroundArmies, DeploymentType lowerConservativeLevel,
                                      DeploymentType upperConservativeLevel);
MovesPtr CalculateDefendTerritoryMoves(BotMain& state, BotTerritory& territoryToDefend, int maxDeployment,
                                       bool useBackgroundArmies, int step, DeploymentType lowerConservativeLevel,
                                       DeploymentType upperConservativeLevel);
TerritoryRefs GetNeighborsWithIdleArmies(const BotTerritory& territoryToDefend);
}  // namespace DefendTerritoryTask

namespace DefendTerritoriesTask {
MovesPtr CalculateDefendTerritoriesTask(BotMain& state, const TerritoryRefs& territoriesToDefend, int maxDeployment,
                                        bool acceptNotAllDefense, DeploymentType lowerConservativeLevel,
                                        DeploymentType upperConservativeLevel);
}

namespace DefendBonusTask {
MovesPtr CalculateDefendBonusTask(BotMain& state, BotBonus& bonus, int maxDeployment, bool acceptNotAllDefense,
                                  DeploymentType lowerConservativeLevel, DeploymentType upperConservativeLevel);
TerritoryRefs GetThreateningTerritories(const BotBonus& ownedBonus);
int GetAmountOfTerritoriesUnderThreat(const BotTerritory& threateningTerritory, const BotBonus& bonus);
}  // namespace DefendBonusTask

namespace ExpansionTask {
/// Commits and merges every piece into `moves` as it goes.
void CalculateExpansionMoves(BotMain& state, Moves& moves);
void AddValueToImmediateBonuses(BotMain& state, int maxDeployment);
BonusRefs GetBonusesThatCanBeTaken(BotMain& state, int maxDeployment);
bool IsExpandingAfterTakeOverSmart(const BotMain& state);
}  // namespace ExpansionTask

namespace FlankBonusTask {
MovesPtr CalculateFlankBonusTask(BotMain& state, int maxDeployment);
}

namespace TakeBonusOverTask {
MovesPtr CalculateTakeBonusOverTask(BotMain& state, int maxDeployment, BotBonus& bonus,
                                    DeploymentType conservativeLevel);
}

namespace DelayTask {
MovesPtr CalculateDelayTask(BotMain& state, const Moves& movesSoFar, int maxMovesBeforeRiskyAttack,
                            int minMovesBeforeRiskyAttack);
bool IsRiskyAttackPresent(BotMain& state, const Moves& movesSoFar);
int CalculateAmountOfSafeMoves(BotMain& state, const Moves& movesSoFar);
}  // namespace DelayTask

namespace DeleteBadMovesTask {
/// Moves a deployment from a territory that transfers armies away to where they go.
void DeleteBadTransferMoves(BotMain& state, Moves& movesSoFar);
}  // namespace DeleteBadMovesTask

namespace PreventTerritoriesTask {
MovesPtr CalculatePreventTerritoriesTask(BotMain& state, const TerritoryRefs& territoriesToPrevent,
                                         PlayerIDType opponentID, int maxDeployment, DeploymentType conservativeLevel);
MovesPtr CalculateGuessedOpponentTakeOverMoves(BotMain& state, const TerritoryRefs& territories,
                                               PlayerIDType opponentID, bool doesOpponentDeploy,
                                               DeploymentType conservativeLevel);
MovesPtr CalculateMinimumOpponentMoves(BotMain& state, PlayerIDType opponentID, const TerritoryRefs& ownedTerritories,
                                       DeploymentType conservativeLevel);
Armies CalculateOpponentAttackingArmies(const BotTerritory& territory, const Moves& opponentAttacks);
BotTerritory* GetOpponentNeighborMaxIdleArmies(BotMain& state, PlayerIDType opponentID,
                                               const BotTerritory& ownedTerritory, const Moves& alreadyMadeAttacks);
Armies CalculateStillOpponentIdleArmies(BotMain& state, const BotTerritory& territory, const Moves& alreadyMadeMoves);
}  // namespace PreventTerritoriesTask

namespace PreventBonusTask {
MovesPtr CalculatePreventBonusTask(BotMain& state, BotBonus& bonusToPrevent, PlayerIDType opponentID, int maxDeployment,
                                   DeploymentType conservativeLevel);
}

namespace PreventOpponentExpandBonusTask {
BotBonus* GetBestBonusToPrevent(BotMain& state, const BotMap& visibleMap, const BotMap& movesMap);
MovesPtr CalculatePreventOpponentExpandBonusTaskk(BotMain& state, BotBonus& bonusToPrevent, int maxDeployment,
                                                  const BotMap& mapSoFar);
bool IsPreventingUseful(const BotMap& movesMap, const BotBonus& bonus);
BonusRefs GetOurInterestingBonuses(BotMain& state);
MovesPtr CalculateAttackNeutralMoves(BotMain& state, BotTerritory& neutralTerritory, int maxDeployment);
}  // namespace PreventOpponentExpandBonusTask

namespace NoPlanAttackBestTerritoryTask {
MovesPtr CalculateNoPlanAttackBestTerritoryTask(BotMain& state, int maxDeployment);
int GetAlreadyPresentSmallAttacks(const BotTerritory& opponentTerritory);
bool IsTerritoryAlreadySmallAttackedFromOurTerritory(const BotTerritory& ourTerritory,
                                                     const BotTerritory& opponentTerritory);

/// The task asked again and again, each of its results committed before the next: what each call returns is what
/// `CalculateNoPlanAttackBestTerritoryTask` would. Nothing between the calls changes a territory value, so the targets
/// are sorted once. What a target finds depends only on the free deployment, on the target and on its neighbours, so
/// one that found nothing is passed over until one of them has changed.
class Repeated {
public:
    explicit Repeated(BotMain& state);
    MovesPtr Next(int maxDeployment);
    /// Says that `result`, returned by `Next`, has been committed.
    void Committed(const Moves& result);

private:
    bool UnchangedSinceItFailed(const BotTerritory& target, int maxDeployment) const;
    void Touch(const BotTerritory* territory);

    BotMain& _state;
    TerritoryRefs _sorted;
    std::uint64_t _step = 1;
    /// By the position of each territory of the visible map: the step at which a committed move last named it, and
    /// for a target that found nothing, the step at which it did and the free deployment that it had.
    std::vector<std::uint64_t> _touched;
    std::vector<std::uint64_t> _failedAt;
    std::vector<int> _failedWith;
    bool _reliable = true;
    /// Where the next call starts looking: every target before it was passed over or found nothing, and has not
    /// changed since. With the free deployment of the last call, and each target's place in the sorted list.
    std::size_t _start = 0;
    std::optional<int> _lastDeployment;
    std::vector<std::size_t> _placeInList;
    /// For each territory, those that list it among their neighbours.
    std::vector<std::vector<std::size_t>> _listedBy;
};
}  // namespace NoPlanAttackBestTerritoryTask

namespace NoPlanBreakBestTerritoryTask {
/// `territoriesToConsider` may be null, for no restriction.
MovesPtr CalculateNoPlanBreakBestTerritoryTask(BotMain& state, int maxDeployment,
                                               const TerritoryRefs* territoriesToConsider, const BotMap& visibleMap,
                                               const BotMap& workingMap, const std::string& source);
TerritoryRefs RemoveTerritoriesThatWeTook(const BotMain& state, const TerritoryRefs& opponentTerritories);
}  // namespace NoPlanBreakBestTerritoryTask

namespace NoPlanCleanupTask {
MovesPtr CalculateNoPlanCleanupDeploymentTask(BotMain& state, int armiesToDeploy, const Moves& movesSoFar);
BotTerritory* GetBestDeploymentTerritory(BotMain& state, const Moves& movesSoFar);
MovesPtr CalculateNoPlanCleanupExpansionTask(BotMain& state);
bool IsUnplannedExpansionStepSmart(const BotTerritory& fromTerritory, const BotTerritory& toTerritory);
}  // namespace NoPlanCleanupTask

namespace NoPlanTryoutAttackTask {
MovesPtr CalculateNoPlanTryoutAttackTask(BotMain& state, bool attackLowImportantTerritories,
                                         bool attackMediumImportantTerritories, bool attackHighImportantTerritories);
TerritoryRefs GetPossibleTerritoriesToAttack(BotMain& state, bool attackLowImportantTerritories,
                                             bool attackMediumImportantTerritories,
                                             bool attackHighImportantTerritories);
bool IsTerritoryAttackingOpponentTerritorySmall(const BotTerritory& ourTerritory,
                                                const BotTerritory& opponentTerritory);
}  // namespace NoPlanTryoutAttackTask

namespace JoinInAttacksTask {
MovesPtr CalculateJoinInAttacksTask(BotMain& state);
BotTerritory* GetBestSeriouslyAttackedNeighbor(const BotTerritory& ourTerritory);
bool IsTerritorySeriouslyAttacked(const BotTerritory& opponentTerritory);
}  // namespace JoinInAttacksTask

namespace MoveIdleArmiesTask {
MovesPtr CalculateMoveIdleArmiesTask(BotMain& state);
MovesPtr CalculateMoveIdleExpansionArmiesTask(BotMain& state);
MovePtr GetBestExpansionMoveToAddArmies(const std::vector<MovePtr>& expansionMoves);
bool IsAddingArmiesBeneficial(const BotOrderAttackTransfer& expansionMove);
}  // namespace MoveIdleArmiesTask

namespace PlayCardsTask {
void PlayCardsBeginTurn(BotMain& state, Moves& moves);
void DiscardCardsEndTurn(BotMain& state, Moves& moves);
}  // namespace PlayCardsTask

}  // namespace quorvel::Veduridevev
