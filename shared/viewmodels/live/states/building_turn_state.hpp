#pragma once

#include <memory>
#include <optional>

#include "shared/foundation/core/event.hpp"
#include "shared/protocol/messaging/reply.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/live/orders_list/orders_list_item_vm.hpp"
#include "shared/viewmodels/live/phases/attack_transfer_phase.hpp"
#include "shared/viewmodels/live/phases/deploying_phase.hpp"

namespace quorvel {

class BuildingTurnCurrentStatusVM;

/// The player builds this turn's orders, or picks starting territories. The orders are kept in the sequence in which
/// a turn's phases play them, and within a phase as the player arranges them.
class BuildingTurnState final : public LiveState {
public:
    explicit BuildingTurnState(LiveVM& root);
    ~BuildingTurnState() override;

    /// The panel that shows the phase and what is left to do. Null without a screen.
    BuildingTurnCurrentStatusVM* CurrentStatus() const { return _currentStatus.get(); }
    void Dispose();

    /// The latest standing with the deployments and cities of the orders so far. Null until the state is first used.
    std::shared_ptr<GameStanding> BuildingStanding;
    /// Goes out with every commit.
    bool AutopilotUsed = false;
    /// Any change to the orders clears it.
    bool CurrentOrdersWereGeneratedByAutopilot = false;

    /// Raised by `NotifyOrdersChanged`, so not for orders that are loaded.
    Event<> OrdersChanged;
    Event<const GameOrder&> OrderInserted;
    Event<TakingTurnPhase> PhaseLeft;
    Event<> StateLeft;

    // Phases.

    DistributingPhase Distributing{*this};
    InspectingPhase Inspecting{*this};
    DeployingPhase Deploying{*this};
    AttackTransferPhase AttackTransfer{*this};
    ConfirmationPhase Confirmation{*this};

    /// False until the state is first entered or loaded with orders. Before that there is no income.
    bool IsInitialized() const { return _myInitialized; }
    BuildingTurnPhase& CurrentPhase() const { return *_currentPhase; }
    /// A tutorial may refuse a change that is `userInitiated`.
    void SetPhase(BuildingTurnPhase& phase, bool userInitiated = false, bool ignoreIfAlready = false);
    void PreviousPhaseByHotkey();
    void AdvanceByHotkey();

    // Orders.

    const OrderRows& Orders() const { return _orders; }
    /// The number of turns that had been played when these orders were begun.
    int OrdersTurnNumber() const { return _ordersTurnNumber; }
    /// The player has taken a committed turn back.
    bool Redoing() const { return _redoing; }

    /// The first row with an order of that class that matches, or null.
    template <class Kind>
    OrderRow FindRow(auto match) const {
        for (const OrderRow& row : _orders) {
            if (const Kind* order = row->Order->TryAs<Kind>(); order && match(*order)) {
                return row;
            }
        }
        return nullptr;
    }

    /// Adds a row, but leaves the standing and the income to the caller. False when the order's card is in use
    /// already, or with `assumeInState` when another list is showing.
    bool InsertOrder(OrderPtr order, bool assumeInState = true);
    /// These also undo what the orders did to the standing, the income and the cards.
    void DeleteOrder(const OrderRow& row);
    void DeleteSelectedOrders();
    /// Takes a row out, and no more.
    void RemoveRow(OrderRow row);

    // A row only passes those of its own turn phase.
    bool CanMoveSelectedOrdersUp() const { return CanMoveSelected(Direction::Up); }
    bool CanMoveSelectedOrdersDown() const { return CanMoveSelected(Direction::Down); }
    void MoveSelectedOrdersUp() { MoveSelected(Direction::Up, false); }
    void MoveSelectedOrdersDown() { MoveSelected(Direction::Down, false); }
    void MoveSelectedOrdersToTop() { MoveSelected(Direction::Up, true); }
    void MoveSelectedOrdersToBottom() { MoveSelected(Direction::Down, true); }

    /// Replaces all orders, in the sequence given. Those that use a card which is not at hand are left out.
    void LoadOrders(const OrderList& orders);
    void BeginRedo(const OrderList& existingOrdersOrPicks);
    /// Asks, then deletes all orders.
    void StartOver(Action contOpt = {});

    /// Call it after changing an order in place. It has the orders saved.
    void NotifyOrdersChanged();
    void NotifyIncomeChanged();

    /// What the orders so far leave on the territory.
    Armies ArmiesAvailableForUseOn(TerritoryIDType territoryID, bool forAirlift) const;

    // Committing.

    bool CanCommit() const;
    std::optional<int> MinimumPicks() const;
    /// Does nothing outside the distributing and confirmation phases.
    void Commit(bool skipNoAttacksWarning = false);
    /// The commit key: picks while they are being made, orders once they are confirmed.
    void CommitByHotkey() { Commit(false); }
    void CommitPicks();
    void CommitOrders(bool skipNoAttackWarning = false);

    void TurnAdvanced();
    void EnterState() override;
    void LeaveState() override;
    void GameRefreshed() override;

    bool IgnoreTerritoryClick(TerritorySvgObjectVM& territory, ModifierKeys keys) override;
    bool TerritoryClick(TerritorySvgObjectVM& territory, TerritorySvgObjectVM* previouslySelected,
                        ModifierKeys keys) override;
    bool UnhandledClick(PointVM position) override;
    void SetTerritorySelection(TerritorySvgObjectVM& territory) override;
    void Deselect(TerritorySvgObjectVM* deselectInOrderToSelect, bool fromStateChange) override;
    void MouseIsOverTerritory(TerritorySvgObjectVM& territory) override;
    void MouseIsOutOfTerritory(TerritorySvgObjectVM& territory) override;

private:
    enum class Direction { Up, Down };

    void Reset();
    BuildingTurnPhase& InitialPhase();
    void LeavePhase();
    void StepPhaseByHotkey(int step);
    void RefreshFadedOrders();

    void LoadOrder(const OrderPtr& order);
    bool ClaimCard(CardInstanceIDType card, bool discard);
    void UndoAndRemove(OrderRow row);
    void OrdersRearranged();

    /// The index of the row that is so many places from the end towards which rows move.
    int IndexFrom(Direction end, int places) const;
    bool CanPass(Direction direction, int mover, int other) const;
    bool CanMoveSelected(Direction direction) const;
    void MoveSelected(Direction direction, bool allTheWay);

    bool OrderDelayCardIsLastOrder() const;
    void AskWhetherToCommitWithoutAttacks();
    void SendOrders();
    void EndCommitPicks(const std::vector<TerritoryIDType>& picks, const Reply<bool>& reply);
    void EndCommitOrders(const OrderList& orders, int turnNumber, const Reply<bool>& reply);
    void Committed(int ordersTurnNumber, bool vacationEnded);

    std::unique_ptr<BuildingTurnCurrentStatusVM> _currentStatus;
    OrderRows _orders;
    int _ordersTurnNumber = 0;
    BuildingTurnPhase* _currentPhase = &Deploying;
    bool _myInitialized = false;
    bool _redoing = false;
};

}  // namespace quorvel
