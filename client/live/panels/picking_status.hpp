#pragma once

#include <functional>
#include <optional>
#include <string>

#include "client/live/panels/phase_bar_parts.hpp"
#include "client/ui/animation/tween.hpp"
#include "engine/scene/handle.hpp"
#include "engine/ui/view.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/core/lifetime.hpp"

namespace quorvel {

class BuildingTurnState;
class LiveVM;

/// The bar shown while starting territories are picked. The player looks at the map, picks, or confirms (a step
/// that only the A key reaches, after which Z commits); a balloon over the bar says how, and the commit button
/// pulses once every pick that counts has been made.
class PickingCurrentStatus final : public engine::View {
public:
    enum class PickingPhase { Inspecting, Picking, Confirmation };

    PickingCurrentStatus();

    engine::LabelRef HeaderLabel;
    engine::ButtonRef Phase_Inspect;
    engine::ButtonRef Phase_Picking;
    engine::ObjectRef Phase_InspectGlow;
    engine::ObjectRef Phase_PickingGlow;
    engine::ButtonRef CommitBtn;
    engine::ObjectRef HighlightConfirm;
    engine::Handle<PhaseBalloon> InspectBalloon;
    engine::Handle<PhaseBalloon> PicksBalloon;

    /// Once, as the game makes its building state.
    void Init(LiveVM& vm, BuildingTurnState& state);
    void SetPhase(PickingPhase phase);
    PickingPhase CurrentPhase() const { return _currentPhase; }
    const PhaseGlows& Glows() const { return _glows; }
    void Deactivated();
    /// The balloon of the step that the bar is on, while the turn is being built.
    void RefreshBalloons();

    void SetHeaderText(const std::string& text);
    void SetDistributionText(const std::string& text);
    /// Closes the map's inspector as the player stops looking. The game's screen sets it once its map is drawn.
    std::function<void()> StoppedInspecting;
    /// True, which keeps the click from making a pick, unless the player is picking. While the player looks, what
    /// is clicked, a territory or a bonus, is selected and so described.
    bool TerritoryClicked(TerritoryIDType territoryID);
    void NotifyOrdersChanged();
    void AttemptedToPickTooManyTerritories();
    bool IsBouncing() const { return _commitBounce.IsRunning(); }

    void AdvanceByHotkey();
    void PreviousPhaseByHotkey();
    void CommitByHotkey();

    /// Keeps the balloons on the picking button; each frame, through the panel.
    void PositionBalloons();
    /// The open chat drawer has come up over the bar's buttons, or the map's description is open where the balloons
    /// stand: they wait until it is gone.
    void SetBalloonsCovered(bool covered);

private:
    void Build() override;

    LifetimePtr<LiveVM> _vm;
    PickingPhase _currentPhase = PickingPhase::Picking;
    bool _balloonsCovered = false;
    PhaseGlows _glows;
    TweenRunnerZk _commitBounce;
};

}  // namespace quorvel
