#pragma once

#include <optional>
#include <string>
#include <vector>

#include "client/live/panels/phase_bar_parts.hpp"
#include "engine/scene/handle.hpp"
#include "engine/ui/view.hpp"
#include "shared/foundation/core/lifetime.hpp"
#include "shared/viewmodels/live/live_views.hpp"

namespace quorvel {

class BuildingTurnState;
class CommerceBar;
class LiveVM;
class PlayerIncomeTracker;

/// The bar of a turn being built, in every phase but picking: the turn number, a button for each phase with a glow
/// on the current one, the deployment still to do, the commit button and the hints that pulse on them, and a
/// balloon over the bar that says what the phase is for. A commerce game shows its gold here, and the city bar.
class PlayingCurrentStatus final : public engine::View {
public:
    PlayingCurrentStatus();

    engine::LabelRef TurnNumberLabel;
    engine::ButtonRef Phase_Inspect;
    engine::ButtonRef Phase_Deploy;
    engine::ButtonRef Phase_Attack;
    engine::ObjectRef Phase_InspectGlow;
    engine::ObjectRef Phase_DeployGlow;
    engine::ObjectRef Phase_AttackGlow;
    engine::ButtonRef CommitBtn;
    /// Pulse on the deploy button while armies are left at confirming, and on the commit button once it is time.
    engine::ObjectRef HighlightDeploy;
    engine::ObjectRef HighlightConfirm;
    engine::ButtonRef CardsBtn;
    engine::ButtonRef IncomeBreakdownBtn;
    engine::ObjectRef DeployRow;
    engine::LabelRef DeployLabel;
    engine::LabelRef MustUseCardsLabel;
    engine::ObjectRef ArmyCapContainer;
    engine::ButtonRef ArmyCapHelpBtn;
    /// The rows that the city-placing bar stands in for.
    engine::ObjectRef MainContainer;
    engine::Handle<CommerceBar> Commerce;

    engine::Handle<PhaseBalloon> InspectBalloon;
    engine::Handle<PhaseBalloon> DeploymentBalloon;
    engine::Handle<PhaseBalloon> AttackTransferBalloon;

    /// Once, as the game makes its building state.
    void Init(LiveVM& vm, BuildingTurnState& state);
    /// Shown for a phase of the turn.
    void Activated(TakingTurnPhase phase);
    void Deactivated();
    void SetPhase(TakingTurnPhase phase);
    std::optional<TakingTurnPhase> SelectedPhase() const;
    const PhaseGlows& Glows() const { return _glows; }

    void SetCardText(const std::string& text, bool mustUse);
    void SetDeployText(const std::string& instruction, const std::string& progress, const PlayerIncomeTracker& tracker);
    void SetConfirmationText(const std::string& text);
    void SetArmyCapNotification(bool inEffect);
    /// The cards button says how many whole cards the player holds, in a game with cards.
    void SetCardsHeld(std::optional<int> held);
    /// The balloons of the phase that the game is in.
    void RefreshBalloons();
    /// A card's panel beside the map explains what to pick where the balloons would stand, and holds them back
    /// while it is open.
    void HoldBalloons();
    void ReleaseBalloons();
    /// A level's intro covers them while it holds the game back. They stay as they are beneath it, hidden, and show
    /// again at once when the player goes on.
    void SetIntroShown(bool shown);
    /// On a phone the lists of the right column open over the map, where the balloons are: they make way too.
    void SetColumnOverMap(bool over);
    /// The open chat drawer has come up over the bar's buttons, or the map's description is open where the balloons
    /// stand: the balloons wait rather than show half covered, and come back once it is gone.
    void SetBalloonsCovered(bool covered);
    void RefreshGoldLabel();
    /// Keeps the balloons on their buttons; each frame, through the panel.
    void PositionBalloons();
    /// The city bar takes the place of the others while cities are placed, and has no balloons.
    void ShowMainRows(bool shown);
    bool IsHighlighted(const engine::ObjectRef& highlight) const { return highlight && highlight->IsActiveSelf(); }

private:
    void Build() override;
    void SetBalloonsAsIfPhase(TakingTurnPhase phase);
    void ControlKeyUpOrDown(bool down);
    /// The commit hint of the attack phase, checked each second.
    bool RefreshHighlight();
    void DeployBonusLinkClicked(std::size_t index);
    bool FullyDeployed() const;

    LifetimePtr<LiveVM> _vm;
    PhaseGlows _glows;
    std::optional<int> _cardsHeld;
    /// The bonuses that the deploy text links to, in order.
    std::vector<BonusIDType> _deployBonuses;
    std::string _deployInstruction;
    /// The balloons show the deploying phase while Ctrl is held in the attack phase, where Ctrl-clicks deploy.
    bool _simulatingDeployPhase = false;
    int _balloonHolds = 0;
    bool _columnOverMap = false;
    bool _balloonsCovered = false;
    bool _introShown = false;
    /// Since start-up, in seconds.
    double _lastPhaseSwitchTime = 0;
    double _lastAttackInserted = -1e9;
};

}  // namespace quorvel
