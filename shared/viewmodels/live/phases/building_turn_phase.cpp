/*
 * Holds the behaviour shared by the steps of building a turn, and the details of two of them:
 * picking starting territories and the final confirmation. In the distribution step a click is
 * filtered by state, territory and scenario before it becomes a pick order. A pick's rank is its
 * place in the order list, so the ranks are rewritten whenever that list is moved or cut.
 */
#include "shared/viewmodels/live/phases/building_turn_phase.hpp"

#include "shared/foundation/collections/sequences.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/building_turn_current_status_vm.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/map/map_objects.hpp"

namespace quorvel {

BuildingTurnPhase::BuildingTurnPhase(BuildingTurnState& state, TakingTurnPhase phase)
    : State(state), Root(state.Root), Phase(phase) {}

bool BuildingTurnPhase::IsCurrent() const {
    return &State.CurrentPhase() == this;
}

bool DistributingPhase::TerritoryClick(TerritorySvgObjectVM& territory, TerritorySvgObjectVM*, ModifierKeys) {
    const BuildingTurnCurrentStatusVM* status = State.CurrentStatus();
    // The status object, if there is one, gets the click first; when it reports the click as
    // handled, no pick is made.
    if ((status && status->TerritoryClickedDuringDistribution(territory.TerritoryID)) || Root.Links.IsFinished()) {
        return false;
    }
    if (territory.CurrentlyFilledForPlayerID != TerritoryStanding::AvailableForDistribution) {
        ClickedNonPickable();
    } else if (!BelongsToAnotherScenario(territory.TerritoryID)) {
        Pick(territory.TerritoryID);
    }
    return false;
}

bool DistributingPhase::BelongsToAnotherScenario(TerritoryIDType territoryID) const {
    const GameLinks& links = Root.Links;
    const DistributionIDType mode = links.Settings->DistributionModeID;
    // The mode test must come first, as only a scenario distribution has a scenario to look the
    // territory up in.
    return links.Map->IsScenarioDistribution(mode) && links.Map->DistributionModes.at(mode).Scenario()->Territories.at(
                                                          territoryID) != links.RequireUs().ScenarioID;
}

void DistributingPhase::Pick(TerritoryIDType territoryID) {
    // Picking a territory twice does nothing, and this is tested before the limit so that a repeat
    // click does not bring up the warning about too many picks.
    if (State.FindRow<GameOrderPick>([&](const auto& pick) { return pick.TerritoryID == territoryID; })) {
        return;
    }
    const GameLinks& links = Root.Links;
    const int picksSoFar = SharedUtility::Count(State.Orders());
    if (picksSoFar >= links.GameDetails().MaximumPicks(links.LatestStanding())) {
        return Root.Views.BuildingTurn.AttemptedToPickTooManyTerritories();
    }
    // The new pick's index is the number of picks before it, counted from zero: the third pick
    // gets index 2.
    const bool inserted =
        State.InsertOrder(std::make_shared<GameOrderPick>(links.RequireUs().ID(), territoryID, picksSoFar));
    Assert::Fatal(inserted, "Pick order failed to insert");
    AudioVM::Play(AudioVM::Sound::PlayPick);
}

void DistributingPhase::ClickedNonPickable() {
    constexpr int kClicksBeforeHint = 6;
    if (!Root.Links.Us() || !Root.Links.LatestStandingOpt()) {
        return;
    }
    // Every sixth click, counted across phases.
    if (++_timesClickedNonPickable == kClicksBeforeHint) {
        _timesClickedNonPickable = 0;
        AlertVM::DoPopup(Root.Stack, "Please select the green territories");
    }
}

void DistributingPhase::OrdersMovedOrDeleted() {
    // Renumbers from zero in list order. If the middle one of picks 0, 1 and 2 is deleted, the
    // remaining 0 and 2 become 0 and 1, so the next pick can take index 2 without a clash. The
    // cast relies on every order in this phase being a pick.
    for (int index = 0; const OrderRow& row : State.Orders()) {
        row->Order->As<GameOrderPick>().PickIndex = index++;
        row->NotifyOrderChanged();
    }
}

void ConfirmationPhase::EnterPhase() {
    const DeployingPhase& deploying = State.Deploying;
    const BuildingTurnCurrentStatusVM* status = State.CurrentStatus();
    if (!status) {
        return;
    }
    // The prompt to commit appears only once the income tracker reports everything deployed.
    // Otherwise the text names the whole income, not just the part still to be placed.
    status->SetConfirmationText(
        deploying.IncomeTracker.FullyDeployed()
            ? "Please review your orders and click Commit to finish."
            : fmt::format("You must deploy all {} of your armies first.", deploying.Income.Total()));
}

void ConfirmationPhase::LeavePhase() {
    State.Deploying.UpdateDeployText();
}

}  // namespace quorvel
