#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/rect.hpp"
#include "engine/math/vector.hpp"
#include "engine/scene/handle.hpp"
#include "engine/ui/refs.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class KelvBalloon;
class KelvSessionScene;

/// The first level's lessons: a chain of balloons that point at the map or at the tabs. Nothing is stored: each step
/// reads the session to see whether it is done already, so reopening the level, or playing it again after an ascend,
/// resumes where the session stands.
class KelvTutorial {
public:
    using StepComplete = std::function<void(double delay)>;
    using UpdateAction = std::function<void()>;

    struct TutorialStep {
        std::string ID;
        std::function<bool()> Skip, IsReady;
        /// The territory that the lesson points at, which is brought into sight first, with room above it for the
        /// balloon, so that the balloon neither points off the screen nor covers it.
        std::function<std::optional<TerritoryIDType>()> Target;
        bool Framed = false;
        std::function<std::optional<UpdateAction>(StepComplete)> Launch;
        std::optional<UpdateAction> UpdateOpt;
        bool Launched = false;
        bool UserCompleted = false;
        double AgeToMoveOn = 0;
    };

    explicit KelvTutorial(KelvSessionScene& root);

    /// After every tick of the session and its screen update.
    void Tick();
    /// In every frame that runs; false once the chain has ended.
    bool Update();
    void UpdateAllSteps();
    void AbortIfRunning();
    std::optional<UpdateAction> ShowContinuePlayingBalloon(StepComplete stepComplete);
    bool ShouldPositionBalloon(const KelvBalloon& balloon) const;
    /// Where a balloon aims for a territory: the middle of its top edge, in the window's pixels.
    std::optional<engine::Vector2> TerritoryScreenPosition(TerritoryIDType terrID) const;
    /// The territory's bounds on the screen, in the window's pixels, y up.
    std::optional<engine::Rect> TerritoryScreenRect(TerritoryIDType terrID) const;

    bool Active() const { return _active; }
    int StepIndex() const { return _stepIndex; }
    const std::vector<TutorialStep>& Steps() const { return _steps; }

    /// Set once the closing balloon was shown early; for the life of the process.
    static bool& ShowedContinueBalloon();

private:
    void BuildSteps();
    void MoveOn();
    bool Owns(TerritoryIDType terrID) const;
    std::optional<TerritoryIDType> ConquerableMineTerritory() const;
    std::optional<UpdateAction> LaunchPointing(std::function<std::optional<engine::Rect>()> position, int arrow,
                                               const std::string& header, const std::string& message,
                                               std::function<bool()> completed, double delay,
                                               StepComplete stepComplete);
    std::optional<UpdateAction> LaunchConquerInstruction(StepComplete stepComplete);
    std::optional<UpdateAction> LaunchConquerBonus(StepComplete stepComplete);
    std::optional<UpdateAction> LaunchConquerMine(StepComplete stepComplete);
    std::optional<UpdateAction> LaunchSellResources(StepComplete stepComplete);
    std::optional<UpdateAction> LaunchUpgradeArmyCamp(StepComplete stepComplete);
    bool HasSoldResources() const;
    bool AnyCampAbove1() const;
    /// Whether the territory shows with room above it for a balloon.
    bool InSight(TerritoryIDType terrID) const;
    /// Flies the camera to the territory.
    void Frame(TerritoryIDType terrID);

    KelvSessionScene& _root;
    bool _active = false;
    int _stepIndex = 0;
    std::vector<TutorialStep> _steps;
    TerritoryIDType _argentina, _peru, _venezuela;
};

}  // namespace quorvel
