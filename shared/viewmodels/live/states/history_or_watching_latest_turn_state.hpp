#pragma once

#include <memory>

#include "shared/viewmodels/live/history/history_manager.hpp"
#include "shared/viewmodels/live/orders_list/orders_list_item_vm.hpp"
#include "shared/viewmodels/live/states/live_state.hpp"

namespace quorvel {

/// Replays turns on the map, an order at a time or by itself. With N turns played, its position runs from -1 (the
/// picks) over 0 (the start of the game) and the turns 1 to N, up to N + 1 (the final standing).
class HistoryOrWatchingLatestTurnState : public LiveState {
public:
    TurnCounter Turn() const { return _turn; }
    int OrdersApplied() const { return _ordersApplied; }
    const OrderRows& DisplayingOrders() const { return _displayingOrders; }
    bool IsDisplayingPicks() const { return _turn == TurnCounter(-1); }
    bool IsDisplayingInitialEmptyTurn() const { return _turn == TurnCounter(0); }
    bool IsDisplayingFinalState() const;
    bool IsDisplayingATurn() const;

    bool IsPlaying() const { return _playing; }
    void StartPlaying();
    /// The map then shows the standing after the selected orders.
    void StopPlaying();
    /// Stops without a word to the screen, which is going away.
    void Abort();

    void LeaveState() override;

protected:
    using LiveState::LiveState;

    virtual ITurnSource& Source() = 0;
    virtual void SetPlayingButton() = 0;
    /// Moves on from the end of a turn, and tells whether the replay continues.
    virtual bool AdvancePastEndOfTurn() = 0;
    virtual bool HideOrders() const { return false; }
    /// The position or the number of orders applied has changed.
    virtual void ShownOrderChanged() {}

    int NumberOfTurns() const;
    int TurnNumber() const;
    /// Starts over at a position, without any rows.
    void ResetTo(TurnCounter turn, GameStanding standing);
    /// Goes to the start of a position. The map is not redrawn.
    void DisplayNewTurn(TurnCounter turn, bool forceRefreshOrdersList);
    void DisplayRows(OrderRows rows, bool showOrders);
    const std::shared_ptr<GameStanding>& DisplayingStanding() const { return _displayingStanding; }
    void ConcealFrom(int firstRow);
    void RefreshVisuals();
    void TogglePlaying();
    void AdvanceOneOrder();

private:
    OrderRows MakeRows();
    void OnSelectionChange(bool userInitiated);
    void UpdateStandingToMatchSelection();
    void SetPlaying(bool playing);

    /// Leaves the positions before the first turn. False when there is no turn to go on with.
    bool AdvanceToATurn();
    /// Applies the next order and, while playing, those that go with it. Empty at the end of the replay.
    OrderRows TakeNextStep();
    OrderRow GetNextOrderToDisplay();
    void Apply(OrdersListItemVM& row);
    OrderRow NextNonSkippedOrder() const;
    void AnimateBatch(const OrderRows& rows);
    void BeginAnimations();
    void AbortBatch();

    TurnCounter _turn;
    GameTurnPtr _displayingTurn;
    int _ordersApplied = 0;
    bool _playing = false;
    std::shared_ptr<GameStanding> _displayingStanding;
    OrderRows _displayingOrders;
    OrderRows _itemsBeingAnimated;
    /// Ends with the step that is being animated, and with it that step's camera flight and timers.
    Lifetime _batch;
};

}  // namespace quorvel
