#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/viewmodels/live/live_enums.hpp"

namespace quorvel {

class Armies;
struct MapDetails;

/// Every step of every script. Names may repeat within one list.
enum class BalloonStepEnum {
    Intro = 0,
    Tut1Welcome,
    Tut1PointAtYourTerritories,
    Tut1PointAtNeutralTerritories,
    Tut1Begin,
    Tut1SeeDeployText,
    Tut1Deploy,
    Tut1NextFromDeploy,
    Tut1SelectScand,
    Tut1SelectUkraine,
    Tut1ConfirmAttack,
    Tut1ConfirmAttack2_Mobile,
    Tut1QueueInfo,
    Tut1QueueInfo2_Mobile,
    Tut1NextFromAttacks,
    Tut1ConfirmPhase,
    Tut1WatchTurn,
    Tut2Intro,
    Tut2BonusIntro,
    Tut2EuropeBonus,
    Tut2Deploy,
    Tut2NextFromDeploy,
    Tut2StartFirstAttack,
    Tut2FirstAttackOpened,
    Tut2SetArmies,
    Tut2ConfirmFirstAttack,
    Tut2StartSecondAttack,
    Tut2SecondAttackOpened,
    Tut2ConfirmSecondAttack,
    Tut2NextFromAttacks,
    Tut2Commit,
    Tut2WatchTurn,
    Tut3Intro,
    Tut3Finish,
    STIntro,
    STYourTerrs,
    STMenu,
    STSurrenderButton,
    STSurrenderAlert,
    STConclusion,
    STMultiDayInfo,
    STSleep
};

/// Which buttons the balloon offers.
enum class BalloonType { Next = 0, SkipToLevel1OrPractice, Play, TriggerOnly, FinishSurrenderTutorial };

/// What the balloon points at and highlights.
enum class BalloonPointAt {
    InformationOnly = 0,
    EuropeBonusLink,
    ScandinaviaTerritory,
    NextPhaseFromDeploy,
    AttackOkayButton,
    NextPhaseFromAttack,
    CommitButton,
    WatchTurnButton,
    UkraineTerritory,
    OrdersList,
    SouthernEuropeTerritory,
    NorthernEuropeTerritory,
    ArmiesSlider,
    YourTerritories,
    NeutralTerritories,
    DeploymentArmies,
    NorthernAndSouthernEurope,
    RightColumnButton,
    GameMenuBtn,
    SurrenderButton,
    AlertYesButton
};

// What a step lets the player do.

/// The territory whose map name is exactly this.
struct BalloonPermissionSelectTerritory {
    std::string TerritoryName;
};
struct BalloonPermissionSelectAnyTerritory {};
struct BalloonPermissionSubmitAttackWithExactly {
    int ExactArmies = 0;
};
struct BalloonPermissionSubmitAttackWithAtLeast {
    int AtLeast = 0;
};
struct BalloonPermissionSwitchToPhase {
    TakingTurnPhase Phase = TakingTurnPhase::Deploying;
};
struct BalloonPermissionCommitTurn {};
struct BalloonPermissionSurrender {};

using BalloonPermission =
    std::variant<BalloonPermissionSelectTerritory, BalloonPermissionSelectAnyTerritory,
                 BalloonPermissionSubmitAttackWithExactly, BalloonPermissionSubmitAttackWithAtLeast,
                 BalloonPermissionSwitchToPhase, BalloonPermissionCommitTurn, BalloonPermissionSurrender>;

/// One balloon of a script.
class BalloonStep {
public:
    /// Null permissions restrict nothing; a list, even an empty one, allows only what it holds.
    BalloonStep(BalloonStepEnum name, BalloonType type, BalloonPointAt pointAt, std::string content,
                std::optional<std::vector<BalloonPermission>> permissions,
                BalloonTrigger trigger = BalloonTrigger::None, std::optional<std::string> triggerText = {},
                std::optional<float> sleepInSeconds = {});

    BalloonPointAt PointAt;
    /// What advances the step. None for a step that a button advances.
    BalloonTrigger Trigger;
    BalloonStepEnum Name;
    BalloonType Type;
    std::string ContentString;
    /// Waited for before the step shows, beyond the usual moment.
    int ExtraDelayMS = 0;
    /// The instruction line of a step that only its trigger advances.
    std::optional<std::string> TriggerTextOpt;
    /// How long the Next button is held back.
    std::optional<float> SleepInSeconds;
    /// Further triggers that the step reacts to, typically by going back.
    Dictionary<BalloonTrigger, std::function<void()>> ExtraTriggers;
    /// Asked as the step is about to show: true skips it.
    std::function<bool()> SkipStep;
    /// The step waits while this is false.
    std::function<bool()> DoNotTriggerUntil;
    /// Runs right after the step shows.
    std::function<void()> OnLaunch;
    std::optional<std::vector<BalloonPermission>> Permissions;

    void AddTrigger(BalloonTrigger trigger, std::function<void()> action);

    bool TutorialIsActive() const { return Permissions.has_value(); }
    bool CanSelectTerritory(const MapDetails& map, TerritoryIDType territoryID) const;
    bool CanSubmitAttack(const Armies& armies) const;
    bool CanChangeToPhase(TakingTurnPhase phase) const;
    bool CanCommit() const;
    bool CanSurrender() const;

private:
    template <class Kind, class Predicate>
    bool Allows(Predicate predicate) const;
};

}  // namespace quorvel
