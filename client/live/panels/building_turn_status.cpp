/*
 * Holds two bars, one for picking territories and one for playing a turn, and shows the one that
 * the current phase calls for. The status view-model made in Init drives them through callbacks,
 * and SetPhase switches between them. Order changes, hotkeys and the commit button's look go to
 * the bar on show, which is read from the picking bar's active flag and not stored apart. Init
 * must come before the hotkeys and the dialog, which use the view-model without a check.
 */
#include "client/live/panels/building_turn_status.hpp"

#include "client/live/commerce/commerce_bar.hpp"
#include "client/live/dialogs/turn_dialogs.hpp"
#include "client/live/panels/picking_status.hpp"
#include "client/live/panels/playing_status.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/building_turn_current_status_vm.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"

namespace quorvel {

using namespace engine;

void BuildingTurnCurrentStatus::Build() {
    Content(Column(Embed<PickingCurrentStatus>(PickingContainer), Embed<PlayingCurrentStatus>(PlayingContainer))
                .Named("BuildingTurnCurrentStatus"));
}

// The caller owns the returned view-model, which is given this panel as its view. Both bars stay
// hidden until a phase is set.
std::unique_ptr<BuildingTurnCurrentStatusVM> BuildingTurnCurrentStatus::Init(LiveVM& vm, BuildingTurnState& state) {
    _vm = &vm;
    PickingContainer->SetActive(false);
    PlayingContainer->SetActive(false);
    auto status = std::make_unique<BuildingTurnCurrentStatusVM>(
        this, state,
        BuildingTurnCurrentStatusVM::Callbacks{
            .SetPhase = Bind([this](TakingTurnPhase phase) { SetPhase(phase); }),
            .SetCardText =
                Bind([this](const std::string& text, bool mustUse) { PlayingContainer->SetCardText(text, mustUse); }),
            // The picking bar's title says whether the picks are made or made again.
            .SetHeaderText = Bind([this](const std::string& text, bool distributing) {
                if (distributing) {
                    PickingContainer->SetHeaderText(text);
                }
            }),
            .SetDistributionText =
                Bind([this](const std::string& text) { PickingContainer->SetDistributionText(text); }),
            .SetArmyCapNotification =
                Bind([this](bool inEffect) { PlayingContainer->SetArmyCapNotification(inEffect); }),
            .SetDeployText = Bind([this](const std::string& instruction, const std::string& progress,
                                         const PlayerIncomeTracker& tracker) {
                PlayingContainer->SetDeployText(instruction, progress, tracker);
            }),
            .SetConfirmationText =
                Bind([this](const std::string& text) { PlayingContainer->SetConfirmationText(text); }),
            .Dispose = [] {},
            .TerritoryClickedDuringDistribution =
                [this, alive = Owner().Token()](TerritoryIDType territoryID) {
                    // Unlike the callbacks above, this one must give an answer, so it checks for
                    // itself that the panel still lives. Once the panel has gone, the click is
                    // reported as not taken.
                    return alive.Alive() && PickingContainer->TerritoryClicked(territoryID);
                }});
    PickingContainer->Init(vm, state);
    PlayingContainer->Init(vm, state);
    state.StateLeft.Add(*this, [this] { LeaveState(); });
    // The phase is shown as the state is entered, a moment before the game counts as in it.
    vm.StateChanged.Add(Both(*this, vm), [this] {
        if (!_vm->IsIn(LiveStateKind::BuildingTurn)) {
            return;
        }
        // Each bar is tested for itself, because picking not being shown does not mean that
        // playing is: before the first phase both are hidden.
        if (PickingShown()) {
            PickingContainer->RefreshBalloons();
        } else if (PlayingContainer->Owner().IsActiveSelf()) {
            PlayingContainer->RefreshBalloons();
        }
    });
    state.OrdersChanged.Add(*this, [this] { NotifyOrdersChanged(); });
    return status;
}

// False also before any phase is set, so callers that choose between two bars then fall to the
// playing one.
bool BuildingTurnCurrentStatus::PickingShown() const {
    return PickingContainer->Owner().IsActiveSelf();
}

Object& BuildingTurnCurrentStatus::CommitButton() const {
    return PickingShown() ? PickingContainer->CommitBtn->Owner() : PlayingContainer->CommitBtn->Owner();
}

void BuildingTurnCurrentStatus::SetPhase(TakingTurnPhase phase) {
    // Every phase but Distributing belongs to the playing bar, so a step between two of them comes
    // through here too and activates that bar again with the new phase.
    if (phase != TakingTurnPhase::Distributing) {
        PickingContainer->Deactivated();
        PickingContainer->SetActive(false);
        PlayingContainer->SetActive(true);
        PlayingContainer->Activated(phase);
    } else {
        PlayingContainer->Deactivated();
        PickingContainer->SetActive(true);
        PlayingContainer->SetActive(false);
        // Distribution starts again from the picking step whenever it is entered, and the bar then
        // catches up with the orders that already exist.
        PickingContainer->SetPhase(PickingCurrentStatus::PickingPhase::Picking);
        PickingContainer->NotifyOrdersChanged();
    }
    RefreshCommitButton();
}

// Both bars are deactivated whichever is on show. Their active flags are not touched here.
void BuildingTurnCurrentStatus::LeaveState() {
    PickingContainer->Deactivated();
    PlayingContainer->Deactivated();
}

void BuildingTurnCurrentStatus::NotifyOrdersChanged() {
    if (PickingShown()) {
        PickingContainer->NotifyOrdersChanged();
    } else {
        PlayingContainer->RefreshGoldLabel();
    }
    RefreshCommitButton();
}

void BuildingTurnCurrentStatus::SetBalloonsCovered(bool covered) {
    // The hidden bar is told as well, so it is already right when a phase change brings it up.
    PickingContainer->SetBalloonsCovered(covered);
    PlayingContainer->SetBalloonsCovered(covered);
}

void BuildingTurnCurrentStatus::LateUpdate() {
    Breadcrumb::Set("BuildingTurnCurrentStatus.Update");
    PickingContainer->PositionBalloons();
    PlayingContainer->PositionBalloons();
}

void BuildingTurnCurrentStatus::RefreshCommitButton() {
    // Nothing to do before the state has shown the panel, or once the game has gone.
    if (!_vm) {
        return;
    }
    // The work is put off, and dropped if this panel or the view-model goes in the meantime. The
    // state can change during the wait, which is why RefreshCommitButtonNow tests it again.
    TimerVM::Delay("RefreshCommitButton", 0, Both(*this, *_vm).Bind([this] { RefreshCommitButtonNow(); }));
}

void BuildingTurnCurrentStatus::RefreshCommitButtonNow() {
    Assert::Fatal(_vm->Links.Settings != nullptr, "VM.State.Root.Links.Settings is null");
    if (!_vm->IsIn(LiveStateKind::BuildingTurn)) {
        return;
    }
    const std::optional<int> gold = PlayingContainer->Commerce->GoldDisplay();
    const bool picking = PickingShown();
    // While playing, a known gold figure decides alone: 0 left is full strength and -5 is dimmed,
    // whatever CanCommit says. While picking, or with no gold figure, CanCommit decides.
    const bool canCommit = gold && !picking ? *gold >= 0 : _vm->BuildingTurn().CanCommit();
    // Only the look: a click still says why the orders cannot go.
    CommitButton().GetOrAdd<CanvasGroup>().SetAlpha(canCommit ? 1.f : 0.7f);
}

void BuildingTurnCurrentStatus::AdvanceByHotkey() {
    // Picking has steps of its own inside the bar, so the hotkeys go there first; otherwise the
    // turn state moves between its phases.
    if (PickingShown()) {
        return PickingContainer->AdvanceByHotkey();
    }
    _vm->BuildingTurn().AdvanceByHotkey();
}

void BuildingTurnCurrentStatus::PreviousPhaseByHotkey() {
    if (PickingShown()) {
        return PickingContainer->PreviousPhaseByHotkey();
    }
    _vm->BuildingTurn().PreviousPhaseByHotkey();
}

void BuildingTurnCurrentStatus::CommitByHotkey() {
    if (PickingShown()) {
        return PickingContainer->CommitByHotkey();
    }
    _vm->BuildingTurn().CommitByHotkey();
}

bool BuildingTurnCurrentStatus::BuildingCityClick(TerritorySvgObjectVM& territory) {
    // The commerce bar is asked only while the playing bar is shown; at other times the click is
    // reported as not taken.
    return PlayingContainer->Owner().IsActiveSelf() && PlayingContainer->Commerce->BuildingCityClick(territory);
}

void BuildingTurnCurrentStatus::NotFullyDeployed(bool overDeployed) {
    // It points at the phase that the player was sent back to, and a second refusal replaces it.
    if (_notFullyDeployedDialog) {
        _notFullyDeployedDialog->CloseDialog();
    }
    // The phase goes back before the dialog opens, since the dialog is attached to the deploy
    // phase's own button.
    _vm->BuildingTurn().SetPhase(_vm->BuildingTurn().Deploying, /*userInitiated=*/true);
    _notFullyDeployedDialog =
        NotFullyDeployedDialog::Open(_vm->Stack, PlayingContainer->Phase_Deploy->Owner(), overDeployed);
}

void BuildingTurnCurrentStatus::AttemptedToPickTooManyTerritories() {
    PickingContainer->AttemptedToPickTooManyTerritories();
}

}  // namespace quorvel
