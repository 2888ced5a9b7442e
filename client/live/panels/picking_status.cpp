#include "client/live/panels/picking_status.hpp"

#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr auto kInspectText = "Click any territory to see what stands there. No picks are made while you look.";

int Key(PickingCurrentStatus::PickingPhase phase) {
    return static_cast<int>(phase);
}

}  // namespace

PickingCurrentStatus::PickingCurrentStatus()
    : _glows("PickingCurrentStatus", {{Key(PickingPhase::Inspecting), "Inspecting"},
                                      {Key(PickingPhase::Picking), "Picking"},
                                      {Key(PickingPhase::Confirmation), "Confirmation"}}) {}

void PickingCurrentStatus::Build() {
    Content(Column(Row(Wrap(PhaseChip(Phase_Inspect, Phase_InspectGlow, "Inspect", "Phase_InspectGlow"),
                            PhaseChip(Phase_Picking, Phase_PickingGlow, "Pick", "Phase_PickingGlow"))
                           .Share(),
                       PulsingRing(PrimaryButton(CommitBtn, "Commit picks").WithIcon("check"), HighlightConfirm,
                                   "HighlightConfirm", Theme::kControlRadius)),
                   Subheading(HeaderLabel, "Territory Distribution"))
                .Gap(Theme::kItemGap)
                .Named("PickingCurrentStatus"));
    _glows.Add(Key(PickingPhase::Inspecting), Phase_InspectGlow);
    _glows.Add(Key(PickingPhase::Picking), Phase_PickingGlow);
}

void PickingCurrentStatus::Init(LiveVM& vm, BuildingTurnState& building) {
    _vm = &vm;
    Phase_Inspect->Clicked.Add([this] { SetPhase(PickingPhase::Inspecting); });
    Phase_Picking->Clicked.Add([this] { SetPhase(PickingPhase::Picking); });
    // The commit sounds its own.
    CommitBtn->IsSilent = true;
    CommitBtn->Clicked.Add([&building] { building.CommitPicks(); });
    if (!InspectBalloon) {
        InspectBalloon = MakePhaseBalloon(*this, vm.Stack, "PickingInspectBalloon", kInspectText);
        PicksBalloon = MakePhaseBalloon(*this, vm.Stack, "PicksBalloon");
    }
}

void PickingCurrentStatus::SetPhase(PickingPhase phase) {
    if (StoppedInspecting && _currentPhase == PickingPhase::Inspecting && phase != PickingPhase::Inspecting) {
        StoppedInspecting();
    }
    _glows.Select(Key(phase), *this);
    _currentPhase = phase;
    Phase_Inspect->SetSelected(phase == PickingPhase::Inspecting);
    Phase_Picking->SetSelected(phase == PickingPhase::Picking);
    RefreshBalloons();
}

void PickingCurrentStatus::RefreshBalloons() {
    // The balloons may have gone first while the screen closes.
    if (!InspectBalloon || !PicksBalloon) {
        return;
    }
    const bool building = _vm && _vm->IsIn(LiveStateKind::BuildingTurn) && !_balloonsCovered;
    InspectBalloon->StartOrClose(building && _currentPhase == PickingPhase::Inspecting);
    PicksBalloon->StartOrClose(building && _currentPhase == PickingPhase::Picking);
    PositionBalloons();
}

void PickingCurrentStatus::SetBalloonsCovered(bool covered) {
    if (covered != _balloonsCovered) {
        _balloonsCovered = covered;
        RefreshBalloons();
    }
}

void PickingCurrentStatus::Deactivated() {
    for (Handle<PhaseBalloon>* balloon : {&InspectBalloon, &PicksBalloon}) {
        if (*balloon) {
            (*balloon)->CloseDialog({}, 0.f);
        }
    }
}

void PickingCurrentStatus::SetHeaderText(const std::string& text) {
    if (!text.empty()) {
        HeaderLabel->SetText(RichTextUtility::Literal(text));
    }
}

void PickingCurrentStatus::SetDistributionText(const std::string& text) {
    if (PicksBalloon) {
        PicksBalloon->SetText(text);
    }
    if (_vm) {
        const int armies = _vm->Links.Settings->InitialPlayerArmiesPerTerritory;
        // The balloon lets the pointer through, so the button that it points at carries the whole story.
        Utility::SetTooltip(Phase_Picking->Owner(),
                            fmt::format("Rank the territories in the order you'd most like to receive them. You may "
                                        "pick from any green territory.  Each territory you get will start with {} {}.",
                                        armies, armies == 1 ? "army" : "armies"));
    }
}

bool PickingCurrentStatus::TerritoryClicked(TerritoryIDType) {
    return _currentPhase != PickingPhase::Picking;
}

void PickingCurrentStatus::NotifyOrdersChanged() {
    if (!_vm || !_vm->IsIn(LiveStateKind::BuildingTurn) || !_vm->Links.IsDistributing()) {
        return;
    }
    const int picks = static_cast<int>(_vm->BuildingTurn().Orders().size());
    HighlightConfirm->SetActive(picks >= _vm->Links.GameDetails().MaximumPicks(_vm->Links.LatestStanding()));
}

void PickingCurrentStatus::AttemptedToPickTooManyTerritories() {
    // Up to a tenth larger and back: the picks that count are all in.
    _commitBounce.StartTween(FloatTweenZk(0.2f, EaseType::ReturnLinear, 1, 1.1f,
                                          [button = ObjectRef(CommitBtn->Owner())](float v) {
                                              if (button) {
                                                  button->Transform().SetLocalScale({v, v, 1});
                                              }
                                          }),
                             this);
}

void PickingCurrentStatus::AdvanceByHotkey() {
    SetPhase(_currentPhase == PickingPhase::Inspecting ? PickingPhase::Picking : PickingPhase::Confirmation);
}

void PickingCurrentStatus::PreviousPhaseByHotkey() {
    SetPhase(_currentPhase == PickingPhase::Confirmation ? PickingPhase::Picking : PickingPhase::Inspecting);
}

void PickingCurrentStatus::CommitByHotkey() {
    // Confirming has no button: only this key reaches it.
    if (_vm && _currentPhase == PickingPhase::Confirmation) {
        _vm->BuildingTurn().CommitByHotkey();
    }
}

void PickingCurrentStatus::PositionBalloons() {
    if (InspectBalloon) {
        InspectBalloon->PointAt(Phase_Inspect->Owner(), Owner());
    }
    if (PicksBalloon) {
        PicksBalloon->PointAt(Phase_Picking->Owner(), Owner());
    }
}

}  // namespace quorvel
