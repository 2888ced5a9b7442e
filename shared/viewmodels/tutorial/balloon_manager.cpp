#include "shared/viewmodels/tutorial/balloon_manager.hpp"

#include <set>

#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/tutorial/balloon_step_creator.hpp"

namespace quorvel {
namespace {

/// What the screen installed, and the levels whose balloons have ended: both belong to one run of the application,
/// so a game started anew in the same process shows its balloons again and draws them on its own screen.
struct BalloonsOfRun {
    BalloonManager::ReadyHook ReadyForBalloons;
    BalloonManager::StepHook AddStep;
    BalloonManager::ManagerHook CloseBalloonIfOpen;
    BalloonManager::ManagerHook FlashActiveBalloon;
    /// Never stored.
    std::set<TemplateIDType> LevelIDsCompleted;
};

BalloonsOfRun& ThisRun() {
    return RunState<BalloonsOfRun>();
}

std::set<TemplateIDType>& LevelIDsCompleted() {
    return RunState<BalloonsOfRun>().LevelIDsCompleted;
}

bool ReadyForBalloons() {
    return !ThisRun().ReadyForBalloons || ThisRun().ReadyForBalloons();
}

void CloseBalloonIfOpen(BalloonManager& manager) {
    if (ThisRun().CloseBalloonIfOpen) {
        ThisRun().CloseBalloonIfOpen(manager);
    }
}

}  // namespace

void BalloonManager::Init(ReadyHook readyForBalloons, StepHook addStep, ManagerHook closeBalloonIfOpen,
                          ManagerHook flashActiveBalloon) {
    BalloonsOfRun& hooks = ThisRun();
    hooks.ReadyForBalloons = std::move(readyForBalloons);
    hooks.AddStep = std::move(addStep);
    hooks.CloseBalloonIfOpen = std::move(closeBalloonIfOpen);
    hooks.FlashActiveBalloon = std::move(flashActiveBalloon);
}

void BalloonManager::ResetStatics() {
    LevelIDsCompleted().clear();
}

std::unique_ptr<BalloonManager> BalloonManager::Create(LiveVM& root) {
    const GameSettings& settings = *root.Links.Settings;
    if (!settings.SinglePlayer || root.Links.GameDetails().NumberOfTurns >= 1 || !settings.TemplateIDUsed ||
        LevelIDsCompleted().contains(*settings.TemplateIDUsed)) {
        return nullptr;
    }
    const TemplateIDType templateID = *settings.TemplateIDUsed;
    return std::make_unique<BalloonManager>(&root, templateID, root.Links.Map,
                                            [&root, templateID](BalloonManager& manager) {
                                                return BalloonStepCreator::CreateSteps(manager, root, templateID);
                                            });
}

BalloonManager::BalloonManager(LiveVM* root, TemplateIDType templateID, std::shared_ptr<const MapDetails> map,
                               const std::function<std::vector<BalloonStep>(BalloonManager&)>& makeSteps)
    : Root(root), _templateID(templateID), _map(std::move(map)) {
    Steps = makeSteps(*this);
    if (!Steps.empty()) {
        LaunchStep(0);
    }
}

BalloonManager::~BalloonManager() = default;

const BalloonStep* BalloonManager::ActiveStep() const {
    return _activeStepIndex >= 0 ? &Steps[_activeStepIndex] : nullptr;
}

bool BalloonManager::RootIsDisposed() const {
    return Root && Root->IsDisposed();
}

void BalloonManager::LaunchStep(int index) {
    if (RootIsDisposed()) {
        LoggingVM::Log("BalloonManager", "Ignoring LaunchStep since root is disposed");
        return;
    }
    if (index == _activeStepIndex) {
        return;
    }
    CloseBalloonIfOpen(*this);
    const BalloonStep& step = Steps[index];
    _nextStepPending = true;
    _pendingStepIndex = index;
    // The launch waits a moment even when all is ready: triggers fire in the middle of the click that the next
    // balloon may point at.
    if (!ReadyForBalloons()) {
        TimerVM::Delay("BalloonManager.Launch1", 100, _lifetime.Bind([this, index] { LaunchStep(index); }));
    } else if (step.DoNotTriggerUntil && !step.DoNotTriggerUntil()) {
        TimerVM::Delay("BalloonManager.Launch2", 1000, _lifetime.Bind([this, index] { LaunchStep(index); }));
    } else {
        TimerVM::Delay("BalloonManager.Launch3", step.ExtraDelayMS + 50,
                       _lifetime.Bind([this, index] { ShowStep(index); }));
    }
}

void BalloonManager::ShowStep(int index) {
    if (RootIsDisposed()) {
        LoggingVM::Log("BalloonManager", "Ignoring LaunchStep since root is disposed");
        return;
    }
    if (!_nextStepPending || index != _pendingStepIndex) {
        return;  // The balloons ended, or another step was asked for, while this launch waited.
    }
    BalloonStep& step = Steps[index];
    if (step.SkipStep && step.SkipStep()) {
        if (index + 1 < static_cast<int>(Steps.size())) {
            LaunchStep(index + 1);
        } else {
            EndBalloons();
        }
        return;
    }
    _activeStepIndex = index;
    CloseBalloonIfOpen(*this);
    AudioVM::Play(AudioVM::Sound::Balloon);
    if (ThisRun().AddStep) {
        ThisRun().AddStep(*this, step);
    }
    _nextStepPending = false;
    if (step.OnLaunch) {
        step.OnLaunch();
    }
}

void BalloonManager::Trigger(BalloonTrigger trigger) {
    if (_activeStepIndex < 0) {
        return;
    }
    // While a launch waits, the trigger is meant for the step on its way.
    const std::size_t considered = _nextStepPending ? _pendingStepIndex : _activeStepIndex;
    if (considered >= Steps.size()) {
        return;
    }
    BalloonStep& step = Steps[considered];
    if (trigger == step.Trigger) {
        AdvanceToNextStep();
    } else if (const auto extra = step.ExtraTriggers.find(trigger); extra != step.ExtraTriggers.end()) {
        // The action may jump, which replaces nothing in the map; still, keep it alive for the call.
        const std::function<void()> action = extra->second;
        action();
    }
}

void BalloonManager::AdvanceToNextStep() {
    // From the step on its way, if there is one, so that its trigger is not lost.
    const int current = _nextStepPending ? _pendingStepIndex : _activeStepIndex;
    if (current < static_cast<int>(Steps.size()) - 1) {
        LaunchStep(current + 1);
    } else {
        EndBalloons();
    }
}

void BalloonManager::JumpToStep(int index) {
    if (index >= 0 && index < static_cast<int>(Steps.size())) {
        LaunchStep(index);
    } else {
        EndBalloons();
    }
}

void BalloonManager::JumpToStepByName(BalloonStepEnum name) {
    const auto found = std::ranges::find(Steps, name, &BalloonStep::Name);
    if (found == Steps.end()) {
        throw std::runtime_error("No elements matched");
    }
    JumpToStep(static_cast<int>(found - Steps.begin()));
}

void BalloonManager::EndBalloons() {
    CloseBalloonIfOpen(*this);
    _activeStepIndex = -1;
    _nextStepPending = false;
    LevelIDsCompleted().insert(_templateID);
}

void BalloonManager::Flash() {
    AudioVM::Play(AudioVM::Sound::PlayTutorial);
    if (ThisRun().FlashActiveBalloon) {
        ThisRun().FlashActiveBalloon(*this);
    }
}

bool BalloonManager::Answer(bool allowed) {
    if (!allowed) {
        Flash();
    }
    return allowed;
}

bool BalloonManager::TutorialIsActive(bool shouldFlash) {
    const BalloonStep* step = ActiveStep();
    if (!step || !step->TutorialIsActive()) {
        return false;
    }
    if (shouldFlash) {
        Flash();
    }
    return true;
}

bool BalloonManager::CanSelectTerritory(TerritoryIDType territoryID) {
    const BalloonStep* step = ActiveStep();
    return !step || !_map || Answer(step->CanSelectTerritory(*_map, territoryID));
}

bool BalloonManager::CanSubmitAttack(const Armies& armies) {
    const BalloonStep* step = ActiveStep();
    return !step || Answer(step->CanSubmitAttack(armies));
}

bool BalloonManager::CanChangeToPhase(TakingTurnPhase phase) {
    const BalloonStep* step = ActiveStep();
    return !step || Answer(step->CanChangeToPhase(phase));
}

bool BalloonManager::CanCommit() {
    const BalloonStep* step = ActiveStep();
    return !step || Answer(step->CanCommit());
}

bool BalloonManager::CanSurrender() {
    const BalloonStep* step = ActiveStep();
    return !step || Answer(step->CanSurrender());
}

}  // namespace quorvel
