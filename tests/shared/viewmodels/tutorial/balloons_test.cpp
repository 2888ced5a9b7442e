/*
 * Drives BalloonManager through scripted steps on a fake clock and checks which balloons appear,
 * when, and what the player may do meanwhile. A step is launched, shown after 50 ms, and left by
 * its trigger, by AdvanceToNextStep or by a jump; skip conditions, waits and sleeps change that
 * path. The later tests feed it the real scripts from BalloonStepCreator. The display callbacks
 * are static to BalloonManager, so they must be set before a manager is created.
 */
#include <set>

#include <gmock/gmock.h>

#include "shared/model/map/map_details.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/model/units/armies.hpp"
#include "shared/viewmodels/tutorial/balloon_manager.hpp"
#include "shared/viewmodels/tutorial/balloon_step_creator.hpp"
#include "tests/support/model/builders.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;

constexpr TemplateIDType kLevel{500};

struct Balloons : testing::Test, FakeClient {
    std::vector<BalloonStepEnum> Shown;
    int Closed = 0;
    int Flashed = 0;
    std::shared_ptr<const MapDetails> Map = std::make_shared<MapDetails>(MapBuilder::Line(3).Build());

    Balloons() {
        // Clears what an earlier test left in the statics. One such leftover is a level whose
        // balloons have ended, and these tests share kLevel.
        BalloonManager::ResetStatics();
        BalloonManager::Init([] { return true; },
                             [this](BalloonManager&, const BalloonStep& step) { Shown.push_back(step.Name); },
                             [this](BalloonManager&) { ++Closed; }, [this](BalloonManager&) { ++Flashed; });
    }
    // The callbacks capture this fixture and are held statically, so they are replaced before the
    // fixture goes away.
    ~Balloons() override { BalloonManager::Init({}, {}, {}, {}); }

    std::unique_ptr<BalloonManager> Make(std::vector<BalloonStep> steps) {
        // The creator moves the steps out of Make's own parameter. It therefore has to be called
        // once, and before Make returns.
        return std::make_unique<BalloonManager>(nullptr, kLevel, Map,
                                                [&steps](BalloonManager&) { return std::move(steps); });
    }
    static BalloonStep Step(BalloonStepEnum name, BalloonTrigger trigger = BalloonTrigger::None,
                            std::optional<std::vector<BalloonPermission>> permissions = std::nullopt) {
        return {name, BalloonType::TriggerOnly, BalloonPointAt::InformationOnly, "", std::move(permissions), trigger};
    }
};

TEST_F(Balloons, StepsShowAfterTheirDelayAndMoveOnByTriggerOrButton) {
    auto manager =
        Make({Step(BalloonStepEnum::Tut1Welcome, BalloonTrigger::BeginButton),
              Step(BalloonStepEnum::Tut1Deploy, BalloonTrigger::AttackPhase), Step(BalloonStepEnum::Tut1Begin)});
    EXPECT_TRUE(manager->IsActive());
    manager->Trigger(BalloonTrigger::BeginButton);  // The first step is still on its way.
    // Brackets the delay: nothing at 49 ms, the balloon and its sound at 50.
    Advance(49);
    EXPECT_TRUE(Shown.empty());
    Advance(1);
    EXPECT_THAT(Shown, ElementsAre(BalloonStepEnum::Tut1Welcome));
    EXPECT_THAT(Sounds, ElementsAre(AudioVM::Sound::Balloon));

    manager->Trigger(BalloonTrigger::AttackPhase);  // Not this step's.
    // Moves on to Tut1Deploy, which starts its own 50 ms.
    manager->Trigger(BalloonTrigger::BeginButton);
    // Unlike the very first launch, a step reached from another one listens before it is shown.
    // Tut1Deploy is passed without appearing and Tut1Begin comes next.
    manager->Trigger(BalloonTrigger::AttackPhase);  // Meant for the step on its way.
    Advance(50);
    EXPECT_THAT(Shown, ElementsAre(BalloonStepEnum::Tut1Welcome, BalloonStepEnum::Tut1Begin));

    // Tut1Begin is the last step, so moving on ends the run rather than launching anything.
    manager->AdvanceToNextStep();
    EXPECT_FALSE(manager->IsActive());
    Advance(1000);
    EXPECT_EQ(Shown.size(), 2u);
}

TEST_F(Balloons, SkippedStepsAreNeverShownAndWaitingStepsRecheckEachSecond) {
    bool ready = false;
    auto skipped = Step(BalloonStepEnum::Tut1ConfirmAttack);
    skipped.SkipStep = [] { return true; };
    auto waiting = Step(BalloonStepEnum::Tut2Intro);
    waiting.DoNotTriggerUntil = [&ready] { return ready; };
    auto manager = Make({skipped, waiting});
    // The first step is passed over and the second is held by its condition. The manager counts as
    // active throughout, although no balloon is up.
    Advance(5000);
    EXPECT_TRUE(Shown.empty());
    EXPECT_TRUE(manager->IsActive());
    ready = true;
    // Leaves room for the next recheck, up to a second away, and for the 50 ms before a step
    // shows.
    Advance(1050);
    EXPECT_THAT(Shown, ElementsAre(BalloonStepEnum::Tut2Intro));
}

TEST_F(Balloons, JumpsAndEndingTheBalloons) {
    std::vector<BalloonStep> steps{Step(BalloonStepEnum::Tut1SelectScand, BalloonTrigger::AttackPhase),
                                   Step(BalloonStepEnum::Tut1SelectUkraine, BalloonTrigger::AttackDialogOpened)};
    BalloonManager* self = nullptr;
    // A step can carry further triggers with an action of their own. This one goes back a step
    // instead of forward. The action reads self when it fires, by which time the pointer is set.
    steps[1].AddTrigger(BalloonTrigger::Deselect,
                        [&self] { self->JumpToStepByName(BalloonStepEnum::Tut1SelectScand); });
    auto manager = Make(std::move(steps));
    self = manager.get();
    Advance(50);
    manager->Trigger(BalloonTrigger::AttackPhase);
    Advance(50);
    manager->Trigger(BalloonTrigger::Deselect);
    Advance(50);
    EXPECT_THAT(Shown, ElementsAre(BalloonStepEnum::Tut1SelectScand, BalloonStepEnum::Tut1SelectUkraine,
                                   BalloonStepEnum::Tut1SelectScand));
    // A name that is not among the steps is an error and throws, whereas an index past the end, as
    // below, finishes the balloons.
    EXPECT_THROW(manager->JumpToStepByName(BalloonStepEnum::STSleep), std::runtime_error);

    manager->JumpToStep(7);
    EXPECT_FALSE(manager->IsActive());
    // The level's balloons are over for this run.
    EXPECT_EQ(manager->ActiveStep(), nullptr);
}

TEST_F(Balloons, AnEndedLaunchNeverShows) {
    auto manager = Make({Step(BalloonStepEnum::Tut1Welcome)});
    // Ends the run while the first step is still waiting out its 50 ms; the timer then fires with
    // nothing to show.
    manager->EndBalloons();
    Advance(100);
    EXPECT_TRUE(Shown.empty());
}

TEST_F(Balloons, TimersOutlivingTheManagerDoNothing) {
    auto manager = Make({Step(BalloonStepEnum::Tut1Welcome)});
    // The launch timer is still pending when the manager is destroyed. Advancing the clock runs
    // it, so the callback has to notice that its manager is gone before touching it.
    manager.reset();
    Advance(100);
    EXPECT_TRUE(Shown.empty());
}

TEST_F(Balloons, PermissionsOfTheActiveStep) {
    const TerritoryIDType first = Map->Territories.begin()->first;
    // The permission names a territory while CanSelectTerritory takes an ID, so the manager needs
    // the map to match the two.
    const std::string firstName = Map->Territories.begin()->second.Name;
    const TerritoryIDType second = std::next(Map->Territories.begin())->first;
    auto manager =
        Make({Step(BalloonStepEnum::Tut1Welcome),
              Step(BalloonStepEnum::Tut1Deploy, BalloonTrigger::None, std::vector<BalloonPermission>{}),
              Step(BalloonStepEnum::Tut1SelectScand, BalloonTrigger::None,
                   std::vector<BalloonPermission>{BalloonPermissionSelectTerritory{firstName},
                                                  BalloonPermissionSubmitAttackWithExactly{5},
                                                  BalloonPermissionSubmitAttackWithAtLeast{40}}),
              Step(BalloonStepEnum::Tut1SelectUkraine, BalloonTrigger::None,
                   std::vector<BalloonPermission>{BalloonPermissionSelectAnyTerritory{}, BalloonPermissionCommitTurn{},
                                                  BalloonPermissionSwitchToPhase{TakingTurnPhase::Deploying},
                                                  BalloonPermissionSurrender{}})});
    // Before any step shows, and with null permissions, all is allowed.
    EXPECT_TRUE(manager->CanCommit());
    Advance(50);
    EXPECT_TRUE(manager->CanCommit() && manager->CanSurrender() && manager->CanSelectTerritory(first));
    // A step without permissions restricts nothing, so the tutorial does not count as active here
    // even though a balloon is up.
    EXPECT_FALSE(manager->TutorialIsActive(true));

    manager->AdvanceToNextStep();
    Advance(50);
    EXPECT_FALSE(manager->CanCommit());
    EXPECT_FALSE(manager->CanSelectTerritory(first));
    EXPECT_FALSE(manager->CanSubmitAttack(Armies(1)));
    // Each of the three refusals flashed the balloon once, and the earlier permitted calls added
    // nothing.
    EXPECT_EQ(Flashed, 3);
    // Asking with false reports the restriction without flashing, so the count stays at 3.
    EXPECT_TRUE(manager->TutorialIsActive(false));
    EXPECT_EQ(Flashed, 3);

    manager->AdvanceToNextStep();
    Advance(50);
    EXPECT_TRUE(manager->CanSelectTerritory(first));
    EXPECT_FALSE(manager->CanSelectTerritory(second));
    // Permissions add up, and one match is enough: 5 passes as the exact number, 6 and 39 match
    // neither, and 40 and above pass the minimum.
    for (const auto& [armies, allowed] :
         std::vector<std::pair<int, bool>>{{4, false}, {5, true}, {6, false}, {39, false}, {40, true}, {400, true}}) {
        EXPECT_EQ(manager->CanSubmitAttack(Armies(armies)), allowed) << armies;
    }
    // Permission to select and attack does not extend to changing phase; that has to be listed for
    // the step.
    EXPECT_FALSE(manager->CanChangeToPhase(TakingTurnPhase::Deploying));

    manager->AdvanceToNextStep();
    Advance(50);
    EXPECT_TRUE(manager->CanSelectTerritory(second) && manager->CanCommit() && manager->CanSurrender());
    EXPECT_TRUE(manager->CanChangeToPhase(TakingTurnPhase::Deploying));
    // The permission covers the named phase and no other.
    EXPECT_FALSE(manager->CanChangeToPhase(TakingTurnPhase::AttackTransfer));
}

// Stands in for the running game. The script asks through the functions that Game returns, and
// these read the members at the moment of the call, so a test steers the script by changing
// Attacked, Turns or Building between two advances.
struct TutorialScript : testing::Test, FakeClient {
    std::set<std::string> Attacked;
    int Turns = 0;
    bool Building = true;

    BalloonStepCreator::TutorialGame Game(bool touch) {
        return {.ColorName = "Light Blue",
                .IsTouchscreen = touch,
                .AttackExistsTo = [this](std::string_view name) { return Attacked.contains(std::string(name)); },
                .IsNeutral = [](std::string_view) { return false; },
                .NumberOfTurns = [this] { return Turns; },
                .IsBuildingTurn = [this] { return Building; }};
    }
};

TEST_F(TutorialScript, WordsFollowTheDevice) {
    // The script needs a manager to refer to, but this one has no steps of its own; the texts are
    // read straight from the returned list.
    BalloonManager manager(nullptr, kLevel, nullptr, [](BalloonManager&) { return std::vector<BalloonStep>{}; });
    for (const bool touch : {true, false}) {
        const std::vector<BalloonStep> steps = BalloonStepCreator::TutorialSteps(manager, Game(touch));
        ASSERT_EQ(steps.size(), 24u);
        const BalloonStep& deploy = steps[4];
        EXPECT_EQ(deploy.Name, BalloonStepEnum::Tut1Deploy);
        // The same script is built for both devices, and only this word differs in the texts
        // compared.
        const std::string word = touch ? "Tap" : "Click";
        EXPECT_EQ(deploy.ContentString, "The first step of every turn is deploying your new armies.  " + word +
                                            " on Scandinavia five times to deploy all five armies.");
        EXPECT_EQ(deploy.TriggerTextOpt, word + " Scandinavia");
        // The colour is given as "Light Blue" and put in lower case for the middle of a sentence.
        EXPECT_EQ(steps[1].ContentString, "These light blue territories are yours.");
        EXPECT_EQ(
            steps[11].ContentString,
            "This \"3\" next to Europe indicates that it is a bonus that is worth three extra armies per turn.  " +
                word + " it to highlight the bonus.");
    }
}

TEST_F(TutorialScript, PlaysThroughItsTurns) {
    BalloonManager* self = nullptr;
    std::vector<BalloonStepEnum> shown;
    BalloonManager::ResetStatics();
    BalloonManager::Init([] { return true; },
                         [&shown](BalloonManager&, const BalloonStep& step) { shown.push_back(step.Name); }, {}, {});
    // With the attack already there, the step that asks to confirm it has nothing left to teach
    // and is skipped.
    Attacked.insert("Ukraine");  // Queued before its balloon would show.
    BalloonManager manager(nullptr, BuiltInTemplate::Tutorial, nullptr, [&](BalloonManager& m) {
        self = &m;
        return BalloonStepCreator::TutorialSteps(m, Game(false));
    });
    // Passes the four steps before Tut1Deploy, which has index 4 in the script, waiting for each
    // to show first.
    for (int i = 0; i < 4; ++i) {
        Advance(50);
        manager.AdvanceToNextStep();
    }
    Advance(50);
    // From here on the steps move by what the player does in the game, not by a button.
    manager.Trigger(BalloonTrigger::DeployToScandinaviaComplete);
    Advance(50);
    manager.Trigger(BalloonTrigger::ScandinaviaSelectedAsSourceOfAttack);
    Advance(50);
    manager.Trigger(BalloonTrigger::AttackDialogOpened);
    Advance(100);
    // Tut1ConfirmAttack has been passed over, so the dialog leads directly to the step about
    // queued attacks.
    EXPECT_EQ(manager.ActiveStep()->Name, BalloonStepEnum::Tut1QueueInfo);
    manager.AdvanceToNextStep();
    Advance(50);
    manager.Trigger(BalloonTrigger::TurnAdvance);
    // The turn is sent and the player is no longer building one, so the next step is held back.
    // Three seconds cover several rechecks, and ActiveStep goes on naming the step before it.
    Building = false;
    Advance(3000);
    EXPECT_EQ(manager.ActiveStep()->Name, BalloonStepEnum::Tut1NextFromAttacks);
    // The new turn has arrived and is being built, which lets the waiting step in at its next
    // recheck.
    Turns = 1;
    Building = true;
    Advance(1050);
    EXPECT_EQ(manager.ActiveStep()->Name, BalloonStepEnum::Tut2Intro);
    manager.AdvanceToNextStep();
    Advance(50);
    manager.Trigger(BalloonTrigger::EuropeBonusSelected);
    // This step takes 1550 ms to appear instead of the usual 50. At 1549 the previous one is still
    // active; one more millisecond brings it in.
    Advance(1549);
    EXPECT_EQ(manager.ActiveStep()->Name, BalloonStepEnum::Tut2BonusIntro);
    Advance(1);
    EXPECT_EQ(manager.ActiveStep()->Name, BalloonStepEnum::Tut2EuropeBonus);
    EXPECT_EQ(std::ranges::count(shown, BalloonStepEnum::Tut1ConfirmAttack), 0);
}

TEST_F(TutorialScript, SurrenderPaths) {
    using enum BalloonStepEnum;
    BalloonManager manager(nullptr, BuiltInTemplate::SurrenderTutorial, nullptr,
                           [](BalloonManager&) { return std::vector<BalloonStep>{}; });
    auto names = [](const std::vector<BalloonStep>& steps) {
        std::vector<BalloonStepEnum> result;
        for (const BalloonStep& step : steps) {
            result.push_back(step.Name);
        }
        return result;
    };
    // The second argument is JSON about the player. With rt false the lesson is three texts and a
    // conclusion; with rt true it is a practice run of six steps through the menu.
    EXPECT_THAT(names(BalloonStepCreator::SurrenderSteps(manager, R"({"logturns":0,"rt":false})")),
                ElementsAre(STIntro, STIntro, STIntro, STConclusion));
    // Takes no argument: the answer is remembered from the latest SurrenderSteps call, so it has
    // to be read before the next call replaces it.
    EXPECT_TRUE(BalloonStepCreator::IsMultiDaySurrenderTutorial());
    EXPECT_THAT(names(BalloonStepCreator::SurrenderSteps(manager, R"({"logturns":0,"rt":true})")),
                ElementsAre(STIntro, STYourTerrs, STMenu, STSurrenderButton, STSurrenderAlert, STConclusion));
    EXPECT_FALSE(BalloonStepCreator::IsMultiDaySurrenderTutorial());
    // Text that cannot be parsed, or none at all, falls back to a six-step script. JSON that
    // parses but lacks logturns throws instead.
    EXPECT_EQ(BalloonStepCreator::SurrenderSteps(manager, "not json").size(), 6u);
    EXPECT_EQ(BalloonStepCreator::SurrenderSteps(manager, std::nullopt).size(), 6u);
    EXPECT_THROW(BalloonStepCreator::SurrenderSteps(manager, R"({"rt":true})"), std::exception);

    // The sleep step needs both at least 500 boots and at least 30 percent: 499 with 40 fails on
    // the first, 600 with 29 on the second. The pause rises from 10 seconds at 500 boots to 15 at
    // 1750 and 20 at 10000.
    for (const auto& [boots, percentage, seconds] :
         std::vector<std::tuple<int, int, std::optional<float>>>{{499, 40, std::nullopt},
                                                                 {600, 29, std::nullopt},
                                                                 {500, 30, 10.0f},
                                                                 {1750, 30, 15.0f},
                                                                 {10000, 90, 20.0f}}) {
        const auto steps = BalloonStepCreator::SurrenderSteps(
            manager,
            fmt::format(R"({{"logturns":3,"rt":true,"TimesBooted":{},"BootPercentage":{}}})", boots, percentage));
        const auto sleep = std::ranges::find(steps, STSleep, &BalloonStep::Name);
        if (!seconds) {
            EXPECT_EQ(sleep, steps.end()) << boots;
        } else {
            // Must stop the test on failure, since the iterator is dereferenced next.
            ASSERT_NE(sleep, steps.end()) << boots;
            EXPECT_FLOAT_EQ(*sleep->SleepInSeconds, *seconds);
            EXPECT_EQ(steps.back().Name, STConclusion);
        }
    }
    const auto practice = BalloonStepCreator::SurrenderSteps(manager, R"({"logturns":0,"rt":true})");
    // Index 3 is STSurrenderButton, which permits a single action; index 2 is STMenu, which has no
    // trigger text.
    EXPECT_EQ(practice[3].Permissions->size(), 1u);
    EXPECT_FALSE(practice[2].TriggerTextOpt.has_value());
}

TEST_F(TutorialScript, SurrenderPracticeGoesBackToTheMenuWhenItIsLeft) {
    using enum BalloonStepEnum;
    BalloonManager::ResetStatics();
    // No display callbacks are set, so progress is read from ActiveStep alone.
    BalloonManager::Init([] { return true; }, {}, {}, {});
    BalloonManager manager(nullptr, BuiltInTemplate::SurrenderTutorial, nullptr, [](BalloonManager& m) {
        return BalloonStepCreator::SurrenderSteps(m, R"({"logturns":0,"rt":true})");
    });
    // Lets the pending step's 50 ms pass before reading it; without that ActiveStep would not name
    // it yet.
    const auto at = [this, &manager] {
        Advance(50);
        return manager.ActiveStep()->Name;
    };
    // Two moves without waiting pass STIntro and STYourTerrs before either is shown.
    // AdvanceToNextStep, unlike a trigger, also works on the very first step while it is on its
    // way.
    manager.AdvanceToNextStep();
    manager.AdvanceToNextStep();
    ASSERT_EQ(at(), STMenu);
    manager.Trigger(BalloonTrigger::OpenMenu);
    ASSERT_EQ(at(), STSurrenderButton);
    manager.Trigger(BalloonTrigger::CloseMenu);  // Closed without choosing Surrender.
    EXPECT_EQ(at(), STMenu);

    // The menu closes after the choice too; by then the confirmation's step is on its way and pays it no heed.
    manager.Trigger(BalloonTrigger::OpenMenu);
    // STSurrenderButton is still on its way, yet it takes the trigger, as any step after the first
    // does.
    manager.Trigger(BalloonTrigger::ClickedSurrender);
    manager.Trigger(BalloonTrigger::CloseMenu);
    ASSERT_EQ(at(), STSurrenderAlert);
    // Cancelling goes back two steps, to the menu, because surrendering again starts from there.
    manager.Trigger(BalloonTrigger::SurrenderPromptCancelled);
    EXPECT_EQ(at(), STMenu);
    // The whole path is repeated with no time passing: each trigger meets a step that is launched
    // but not shown, and one 50 ms wait then brings up the conclusion.
    manager.Trigger(BalloonTrigger::OpenMenu);
    manager.Trigger(BalloonTrigger::ClickedSurrender);
    manager.Trigger(BalloonTrigger::Surrendered);
    EXPECT_EQ(at(), STConclusion);
}

}  // namespace
}  // namespace quorvel::test
