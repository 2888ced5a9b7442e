#pragma once

#include "shared/ai/search_bot/move/moves.hpp"

namespace quorvel::Veduridevev {

/// Puts the turn's moves in the order in which the turn engine gets them, one pick at a time, and decides whether to
/// play an Order Priority and an Order Delay card.
class MovesScheduler {
public:
    explicit MovesScheduler(BotMain& state) : _state(state) {}

    Moves GetSortedMoves(const std::vector<BotOrderPtr>& movesSoFar);
    Moves ScheduleMoves(const Moves& movesSoFar) { return GetSortedMoves(movesSoFar.Orders); }
    std::vector<BotOrderPtr> GetSortedDeployment(const std::vector<BotOrderPtr>& allOrders) const;
    BotOrderPtr GetNextMove(const std::vector<BotOrderPtr>& unhandledMoves, const BotMap& movesMap);

    // The threat checks.
    bool CanOpponentAttackTerritory(PlayerIDType opponentID, const BotTerritory& ourTerritory) const;
    bool CanOpponentBreakTerritory(const BotTerritory& ourTerritory) const;
    bool CanOpponentGetAGoodAttack(const BotTerritory& ourTerritory) const;
    bool CanAnyOpponentAttackTerritory(const BotTerritory& ourTerritory) const;
    bool IsProbablyCrushingMove(const BotOrderAttackTransfer& attack) const;
    bool IsAlwaysGoodAttackMove(const BotOrderAttackTransfer& atm) const;
    bool IsBigExpansionStep(const BotOrderAttackTransfer& atm) const;
    int GetSlipperyOpponentTerritoryNumber(const BotTerritory& slipperyOpponentTerritory) const;

    // Each returns a new list, highest key first, equal keys in their order.
    static std::vector<MovePtr> ScheduleAttacksAttackingArmies(const std::vector<MovePtr>& attackTransferMoves);
    std::vector<MovePtr> ScheduleCrushingAttackToSlipperyTerritory(const std::vector<MovePtr>& attacks) const;
    /// Those whose target has exactly one of our territories next to it go last.
    static std::vector<MovePtr> ScheduleDelayAttacks(const std::vector<MovePtr>& delayAttacks);
    /// Nearest the opponent first, or farthest with `reverse`.
    static std::vector<MovePtr> SortExpansionMovesOpponentDistance(const std::vector<MovePtr>& unsortedMoves,
                                                                   bool reverse);

    bool OrderPrioPlayed = false;
    bool OrderDelayPlayed = false;

private:
    using MoveList = std::vector<MovePtr>;

    void ClearMoves();
    /// The cards that the next pick may play, made afresh.
    void MakeCardPlays();
    /// Orders each list of moves as the picks take them.
    void SortMoveTypes();
    /// What is picked when `item` comes first: the card's play is noted, and a support move may give way to an
    /// attack from elsewhere.
    BotOrderPtr Chosen(const BotOrderPtr& item, const BotMap& movesMap, const std::vector<BotOrderPtr>& unhandledMoves);
    /// The picks of `GetNextMove` one after the other, sorting the moves once: no pick changes what decides the list
    /// that a move is in or its place there. False, having done nothing, if a move names another map than the
    /// visible one or comes twice.
    bool PickInTurn(std::vector<BotOrderPtr>& unhandled, const BotMap& movesMap, Moves& result);
    void FillMoveTypes(const std::vector<BotOrderPtr>& unhandledMoves, const BotMap& movesMap);
    MovePtr GetSubstituteMove(const BotOrderAttackTransfer& supportMove, const BotMap& movesMap,
                              const std::vector<BotOrderPtr>& unhandledMoves) const;
    /// What the opponent could throw at the territory: its income and, but for the guard, its armies next to it.
    int Potential(PlayerIDType opponentID, const BotTerritory& territory) const;
    bool CanOpponentHit(const BotTerritory& territory, bool afterOurMoves, bool killsAll) const;

    BotMain& _state;
    std::vector<BotOrderPtr> OrderPriorityCardPlays;
    std::vector<BotOrderPtr> OrderDelayCardPlays;

    MoveList EarlyAttacks;
    MoveList SupportMovesWhereOpponentMightBreak;
    MoveList SupportMovesWhereOpponentMightGetAGoodAttack;
    MoveList CrushingAttackMovesToSlipperyTerritories;
    MoveList SupportMovesWhereOpponentMightAttack;
    MoveList DelayAttackMoves;
    MoveList SafeAttackMovesWithGoodAttack;
    MoveList NormalSupportMoves;
    MoveList BigExpansionMovesNonAttack;
    MoveList TransferMoves;
    MoveList NonOpponentBorderingSmallExpansionMovesNonAttack;
    MoveList OpponentBorderingSmallExpansionMovesNonAttack;
    MoveList BigExpansionMovesWithAttack;
    MoveList NonOpponentBorderingSmallExpansionMovesWithAttack;
    MoveList OpponentBorderingSmallExpansionMovesWithAttack;
    MoveList SafeAttackMovesWithPossibleBadAttack;
    MoveList RiskyAttackMoves;
    MoveList TransferingExpansionMoves;
    MoveList SnipeMoves;
};

}  // namespace quorvel::Veduridevev
