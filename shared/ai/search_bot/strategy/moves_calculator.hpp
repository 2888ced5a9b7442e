#pragma once

#include "shared/ai/search_bot/move/moves.hpp"

namespace quorvel::Veduridevev {

/// Decides all of the bot's orders for one turn by a fixed sequence of steps, each handing one task the armies that
/// are still free.
class MovesCalculator {
public:
    explicit MovesCalculator(BotMain& state) : _state(state) {}

    Moves CalculatedMoves;

    void CalculateMoves();

    void CalculateXBonusMoves(Moves& moves, DeploymentType lowerBoundConservative,
                              DeploymentType upperBoundConservative);
    void CalculateSnipeBonusMoves(Moves& moves);
    void CalculateNoPlanBreakDefendMoves(Moves& moves, bool lowImportance, bool mediumImportance, bool highImportance,
                                         DeploymentType lowerConservative, DeploymentType upperConservative);
    void CalculateFlankBonusMoves(Moves& moves);
    void CalculateNoPlanAttackTerritoriesMoves(Moves& moves);
    void CalculateMoveIdleArmiesMoves(Moves& moves);
    void CalculateJoinInAttacksMoves(Moves& moves);
    void CalculateNoPlanCleanupMoves(Moves& moves);
    void CalculateNoPlanTryoutAttackMoves(Moves& moves);
    void CalculateDelayMoves(Moves& moves);

private:
    int FreeDeployment(const Moves& moves) const;
    void CommitAndMerge(Moves& moves, const MovesPtr& result);
    void DeleteBadMoves(Moves& moves);
    void RefreshValues(bool againstWorkingMap);
    void LogDeployment(const Moves& moves, std::string_view text) const;

    BotMain& _state;
};

}  // namespace quorvel::Veduridevev
