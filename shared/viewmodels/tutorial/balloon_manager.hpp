#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/core/lifetime.hpp"
#include "shared/viewmodels/live/live_companions.hpp"
#include "shared/viewmodels/tutorial/balloon_step.hpp"

namespace quorvel {

class LiveVM;
struct MapDetails;

/// The balloons of one open game: shows its steps one at a time, moves on when the game fires the awaited trigger or a
/// balloon's button is pressed, and answers what the player may do meanwhile. The screen draws the balloons through
/// the hooks of `Init`.
class BalloonManager : public ITutorial {
public:
    using ReadyHook = std::function<bool()>;
    using StepHook = std::function<void(BalloonManager&, const BalloonStep&)>;
    using ManagerHook = std::function<void(BalloonManager&)>;

    /// At start-up, for the run that begins. The screen shows a step's balloon, closes the open one, and flashes it.
    static void Init(ReadyHook readyForBalloons, StepHook addStep, ManagerHook closeBalloonIfOpen,
                     ManagerHook flashActiveBalloon);
    /// Forgets which levels have had their balloons in this run.
    static void ResetStatics();
    /// Null for a game that has no balloons: one played with others, one past its first turn, or a level whose
    /// balloons have already ended in this run.
    static std::unique_ptr<BalloonManager> Create(LiveVM& root);

    /// A manager with the script that `makeSteps` gives; its first step launches at once. The root may be null where
    /// nothing asks for the game, and the map is what territory names are read from.
    BalloonManager(LiveVM* root, TemplateIDType templateID, std::shared_ptr<const MapDetails> map,
                   const std::function<std::vector<BalloonStep>(BalloonManager&)>& makeSteps);
    ~BalloonManager() override;

    LiveVM* const Root;
    TemplateIDType TemplateID() const { return _templateID; }
    std::vector<BalloonStep> Steps;
    /// The step on screen, or null.
    const BalloonStep* ActiveStep() const;
    int ActiveStepIndex() const { return _activeStepIndex; }

    bool IsActive() const override { return _activeStepIndex >= 0 || _nextStepPending; }
    void Trigger(BalloonTrigger trigger) override;
    void AdvanceToNextStep();
    void JumpToStep(int index);
    /// The first step of that name. Throws when there is none.
    void JumpToStepByName(BalloonStepEnum name);
    void EndBalloons();

    // On a no, the balloon flashes.
    bool TutorialIsActive(bool shouldFlash) override;
    bool CanSelectTerritory(TerritoryIDType territoryID) override;
    bool CanSubmitAttack(const Armies& armies) override;
    bool CanChangeToPhase(TakingTurnPhase phase) override;
    bool CanCommit() override;
    bool CanSurrender() override;

private:
    void LaunchStep(int index);
    void ShowStep(int index);
    bool RootIsDisposed() const;
    bool Answer(bool allowed);
    void Flash();

    TemplateIDType _templateID;
    std::shared_ptr<const MapDetails> _map;
    int _activeStepIndex = -1;
    bool _nextStepPending = false;
    int _pendingStepIndex = -1;
    Lifetime _lifetime;
};

}  // namespace quorvel
