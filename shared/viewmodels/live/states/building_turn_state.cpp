/*
 * Runs the state in which a player puts a turn together, as a switch between phase objects that
 * are members of the state. Territory clicks and selections are offered to the cards dialog first
 * and then to the current phase; hovering, deselecting and unhandled clicks go straight to the
 * phase. Reset starts a turn afresh from the latest standing, while a later EnterState picks up
 * the rows and the phase that LeaveState left in place. SetPhase ties this together: it closes
 * what the old phase had open, swaps the pointer, then brings the panel and the rows up to date.
 */
#include "shared/viewmodels/live/states/building_turn_state.hpp"

#include <array>

#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/orders_list/orders_list_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/live/states/building_turn_current_status_vm.hpp"
#include "shared/viewmodels/live/states/static_state.hpp"

namespace quorvel {
namespace {

// A phase without a case here yields nullopt, and SetPhase then triggers nothing.
std::optional<BalloonTrigger> TriggerOf(TakingTurnPhase phase) {
    switch (phase) {
        case TakingTurnPhase::Deploying: return BalloonTrigger::BeginButton;
        case TakingTurnPhase::AttackTransfer: return BalloonTrigger::AttackPhase;
        case TakingTurnPhase::Confirmation: return BalloonTrigger::ConfirmPhase;
        default: return std::nullopt;
    }
}

}  // namespace

BuildingTurnState::BuildingTurnState(LiveVM& root) : LiveState(root, LiveStateKind::BuildingTurn) {
    // The phase members are built before this body runs, so the factory can be handed the state,
    // but BuildingStanding is still null.
    if (const auto& create = Root.Views.CreateCurrentStatus.BuildingTurn) {
        _currentStatus = create(*this);
    }
}

// Defined here because the unique_ptr needs the complete panel type, which the header only
// declares.
BuildingTurnState::~BuildingTurnState() = default;

void BuildingTurnState::Dispose() {
    if (_currentStatus) {
        _currentStatus->Dispose();
    }
}

void BuildingTurnState::EnterState() {
    Breadcrumb::Set("BuildingTurnState.EnterState");
    const GamePlayer* us = Root.Links.Us();
    // The early return keeps this state's panel and rows from being put up after the change to the
    // static state.
    if (!us || us->State != GamePlayerState::Playing || us->HumanTurnedIntoAI) {
        Root.ChangeState(Root.Static());
        return;
    }
    // Reset already enters a phase through SetPhase, so on a first entry the EnterPhase call below
    // is the second. On later entries it is the only one, and answers the LeavePhase made by
    // LeaveState.
    if (!_myInitialized) {
        Reset();
    }

    if (_currentStatus) {
        _currentStatus->DisplayPhase(CurrentPhase());
    }
    ShowStatusPanel(_currentStatus.get());
    Root.OrdersList().PresentList(_orders, [this](bool) { RefreshFadedOrders(); });
    Root.Standing().FireNewStanding(BuildingStanding);
    CurrentPhase().EnterPhase();
    RefreshFadedOrders();
    Root.SurrenderPromptDue.Raise();
}

void BuildingTurnState::LeaveState() {
    // The phase is left but _currentPhase keeps pointing to it, which is how the next entry
    // resumes there.
    LeavePhase();
    for (const OrderRow& row : _orders) {
        row->HideVisual();
    }
    Deploying.CloseDeploymentSlider();
    AttackTransfer.CloseAttackDialogIfOpen();
    if (ILiveCards* cards = Root.CardsDialog()) {
        cards->CloseAllUI();
    }
    StateLeft.Raise();
}

void BuildingTurnState::GameRefreshed() {
    if (const GamePlayer* us = Root.Links.Us(); us && us->HumanTurnedIntoAI) {
        Root.ChangeState(Root.Static());
    }
}

void BuildingTurnState::TurnAdvanced() {
    _redoing = false;
    // Before the first use there is nothing to renew: EnterState will call Reset itself, with the
    // standing that is the latest by then.
    if (_myInitialized) {
        Reset();
    }
}

void BuildingTurnState::Reset() {
    // A copy, so that orders can change it without touching the latest standing.
    BuildingStanding = std::make_shared<GameStanding>(Root.Links.LatestStanding());
    _myInitialized = true;
    DropRows(_orders);
    _ordersTurnNumber = Root.Links.GameDetails().NumberOfTurns;
    // Has to come before InitialPhase, which reads the income.
    Deploying.Reset();
    if (_currentStatus) {
        _currentStatus->DetermineCardText();
    }
    SetPhase(InitialPhase());
}

BuildingTurnPhase& BuildingTurnState::InitialPhase() {
    if (Root.Links.IsDistributing()) {
        return Distributing;
    }
    if (Deploying.Income.Total() == 0) {
        return AttackTransfer;
    }
    return Deploying;
}

// Reset passes neither flag, so it re-enters a phase even when that is current already.
void BuildingTurnState::SetPhase(BuildingTurnPhase& phase, bool userInitiated, bool ignoreIfAlready) {
    if ((userInitiated && !Root.CanChangeToPhase(phase.Phase)) || (ignoreIfAlready && phase.IsCurrent())) {
        return;
    }
    if (const auto trigger = TriggerOf(phase.Phase)) {
        Root.Trigger(*trigger);
    }

    // Comes before the swap, so a deselection that is passed back to this state still reaches the
    // old phase.
    Root.Deselect(nullptr, /*fromStateChange=*/true);
    // The slider stays between these two, so that dragging it to its end and back works.
    if (&phase != &Deploying && &phase != &AttackTransfer) {
        Deploying.CloseDeploymentSlider();
    }
    AttackTransfer.CloseAttackDialogIfOpen();

    // PhaseLeft reports the current phase, so it must be raised before the pointer moves on.
    LeavePhase();
    _currentPhase = &phase;
    phase.EnterPhase();
    if (_currentStatus) {
        _currentStatus->DisplayPhase(phase);
    }
    // TurnAdvanced can get here through Reset while another state is showing, and the rows are
    // then left alone.
    if (IsCurrent()) {
        RefreshFadedOrders();
    }
}

void BuildingTurnState::LeavePhase() {
    CurrentPhase().LeavePhase();
    PhaseLeft.Raise(CurrentPhase().Phase);
}

void BuildingTurnState::PreviousPhaseByHotkey() {
    StepPhaseByHotkey(-1);
}

void BuildingTurnState::AdvanceByHotkey() {
    StepPhaseByHotkey(1);
}

void BuildingTurnState::StepPhaseByHotkey(int step) {
    const std::array<BuildingTurnPhase*, 4> chain{&Inspecting, &Deploying, &AttackTransfer, &Confirmation};
    const int current = SharedUtility::IndexOf(chain, _currentPhase);
    // From Deploying, 1 + 1 gives AttackTransfer; from Confirmation, 3 + 1 = 4 is past the end and
    // does nothing. Distributing is not in the chain, and without the test on current, -1 + 1
    // would lead from there to Inspecting.
    if (const int target = current + step; current >= 0 && target >= 0 && target < std::ssize(chain)) {
        SetPhase(*chain[target], /*userInitiated=*/true);
    }
}

void BuildingTurnState::RefreshFadedOrders() {
    for (const OrderRow& row : _orders) {
        // Confirmation shows the whole list as selected, whatever the rows' own selection.
        row->ShowVisualAsSelected(Confirmation.IsCurrent() || row->Selected());
    }
}

bool BuildingTurnState::IgnoreTerritoryClick(TerritorySvgObjectVM& territory, ModifierKeys keys) {
    // A card that waits for its target takes every click, whatever the phase would have made of it.
    if (const ILiveCards* cards = Root.CardsDialog(); cards && cards->IgnoreTerritoryClicks()) {
        return false;
    }
    return CurrentPhase().IgnoreTerritoryClick(territory, keys);
}

bool BuildingTurnState::TerritoryClick(TerritorySvgObjectVM& territory, TerritorySvgObjectVM* previouslySelected,
                                       ModifierKeys keys) {
    const ILiveCards* cards = Root.CardsDialog();
    // The dialog is asked first, so BuildingCityClick is not even called while a card waits for
    // its target.
    if ((cards && cards->IgnoreTerritoryClicks()) || Root.Views.BuildingTurn.BuildingCityClick(territory)) {
        return false;
    }
    return CurrentPhase().TerritoryClick(territory, previouslySelected, keys);
}

bool BuildingTurnState::UnhandledClick(PointVM position) {
    return CurrentPhase().UnhandledClick(position);
}

void BuildingTurnState::SetTerritorySelection(TerritorySvgObjectVM& territory) {
    // The phase gets the selection unless the dialog returns true for it.
    if (ILiveCards* cards = Root.CardsDialog(); !cards || !cards->SetTerritorySelection(territory)) {
        CurrentPhase().SetTerritorySelection(territory);
    }
}

void BuildingTurnState::Deselect(TerritorySvgObjectVM* deselectInOrderToSelect, bool fromStateChange) {
    CurrentPhase().Deselect(deselectInOrderToSelect, fromStateChange);
}

void BuildingTurnState::MouseIsOverTerritory(TerritorySvgObjectVM& territory) {
    CurrentPhase().MouseIsOverTerritory(territory);
}

void BuildingTurnState::MouseIsOutOfTerritory(TerritorySvgObjectVM& territory) {
    CurrentPhase().MouseIsOutOfTerritory(territory);
}

}  // namespace quorvel
