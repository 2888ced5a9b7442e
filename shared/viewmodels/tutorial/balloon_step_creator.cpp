/*
 * Builds the list of balloons for a level, choosing the script by template: the basic tutorial,
 * the surrender lesson, a single intro balloon, or nothing. CreateSteps wraps the live game in
 * small functions, and TutorialSteps ties these to steps as hooks that decide when a step waits,
 * is skipped or goes back. The hooks run long after the list is built and refer to the manager and
 * the root, so both must outlive the steps. Building a surrender script also records for the run
 * whether it was the multi-day kind.
 */
#include "shared/viewmodels/tutorial/balloon_step_creator.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/orders/attack_transfer.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/messaging/client_platform.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/tutorial/balloon_manager.hpp"

namespace quorvel::BalloonStepCreator {
namespace {

/// Set by the last surrender script that was built in this run.
struct SurrenderScript {
    bool IsMultiDay = false;
};

// Hands out a reference, so that SurrenderSteps writes the same flag that
// IsMultiDaySurrenderTutorial reads.
bool& MultiDay() {
    return RunState<SurrenderScript>().IsMultiDay;
}

using Permissions = std::optional<std::vector<BalloonPermission>>;

// A list that is present but empty, so every permission question is answered with no. A null value
// would do the opposite and allow everything.
const Permissions kNothing = std::vector<BalloonPermission>{};

// The name has to match the map's spelling exactly; one that the map lacks would leave the player
// no territory to select.
Permissions Select(std::string name) {
    return std::vector<BalloonPermission>{BalloonPermissionSelectTerritory{std::move(name)}};
}

Permissions Only(BalloonPermission permission) {
    return std::vector<BalloonPermission>{std::move(permission)};
}

// Leaves the trigger at None, so the button is what moves the script on. Unless told otherwise,
// the player can do nothing else in the game while the balloon is open.
BalloonStep Next(BalloonStepEnum name, BalloonPointAt at, std::string text, Permissions permissions = kNothing) {
    return {name, BalloonType::Next, at, std::move(text), std::move(permissions)};
}

// The instruction line is set on every step made here. A step that should have none must reset
// TriggerTextOpt afterwards, as the surrender script does.
BalloonStep Wait(BalloonStepEnum name, BalloonPointAt at, std::string text, BalloonTrigger trigger,
                 std::string triggerText, Permissions permissions = kNothing) {
    return {name,    BalloonType::TriggerOnly, at, std::move(text), std::move(permissions),
            trigger, std::move(triggerText)};
}

}  // namespace

// Answers for the last surrender script built in this run, whatever level is open now:
// TutorialSteps leaves the flag as it was.
bool IsMultiDaySurrenderTutorial() {
    return MultiDay();
}

std::vector<BalloonStep> TutorialSteps(BalloonManager& manager, const TutorialGame& game) {
    using enum BalloonStepEnum;
    using enum BalloonPointAt;
    // The capitalised form opens a sentence and the other stands inside one. The wording is fixed
    // when the list is built and does not follow a later change of input device.
    const std::string T = game.IsTouchscreen ? "Tap" : "Click";
    const std::string t = game.IsTouchscreen ? "tap" : "click";
    const std::string tapping = game.IsTouchscreen ? "tapping" : "clicking";
    BalloonManager* const m = &manager;
    // Looks the name up when the trigger fires, not here, since the list is still being built. The
    // target must be in the finished script, and if its name repeats, the first such step is
    // taken.
    auto jumpTo = [m](BalloonStepEnum name) { return [m, name] { m->JumpToStepByName(name); }; };
    // Copies the function out of game instead of keeping a reference to game: CreateSteps holds
    // that object as a local, which is gone by the time a step asks. The helpers below copy for
    // the same reason.
    auto skipWhenAttacked = [&game](std::string name) {
        return [attackExistsTo = game.AttackExistsTo, name = std::move(name)] { return attackExistsTo(name); };
    };
    auto skipUnlessBuilding = [isBuilding = game.IsBuildingTurn] { return !isBuilding(); };
    // Both conditions are needed: the turn count must equal the given number exactly, and the
    // player must be back in the state where orders can be given.
    auto waitForTurn = [&game](int turns) {
        return [turns, numberOfTurns = game.NumberOfTurns, isBuilding = game.IsBuildingTurn] {
            return numberOfTurns() == turns && isBuilding();
        };
    };
    // CreateSteps accepts a game with one player only, so a territory that is no longer neutral
    // must be that player's.
    auto captured = [isNeutral = game.IsNeutral](const std::string& name, const char* failure) {
        Assert::Fatal(!isNeutral(name), failure);
    };

    Breadcrumb::Set("MakeTutorialSteps.1");
    // Steps are shown in the order they are pushed. Settings made through steps.back() belong to
    // the step pushed just before, so keep them directly behind it when inserting or moving steps.
    std::vector<BalloonStep> steps;
    steps.push_back(Next(Tut1Welcome, InformationOnly,
                         "Welcome to Quorvel!  Yellow boxes like this one will show you how to play."));
    steps.push_back(Next(Tut1PointAtYourTerritories, YourTerritories,
                         "These " + ToLower(game.ColorName) + " territories are yours."));
    steps.push_back(Next(Tut1PointAtNeutralTerritories, NeutralTerritories,
                         "These gray territories are neutral.  In this tutorial, you will conquer these lands to "
                         "expand your empire."));
    steps.push_back(Next(Tut1SeeDeployText, DeploymentArmies,
                         "Each turn you receive new armies.  Right now, you are receiving five armies per turn."));
    steps.push_back(Wait(Tut1Deploy, ScandinaviaTerritory,
                         "The first step of every turn is deploying your new armies.  " + T +
                             " on Scandinavia five times to deploy all five armies.",
                         BalloonTrigger::DeployToScandinaviaComplete, T + " Scandinavia", Select("Scandinavia")));
    Breadcrumb::Set("MakeTutorialSteps.4");
    steps.push_back(Wait(Tut1SelectScand, ScandinaviaTerritory,
                         "Now, let's tell those armies to attack Ukraine.  First " + t + " Scandinavia.",
                         BalloonTrigger::ScandinaviaSelectedAsSourceOfAttack, T + " Scandinavia",
                         Select("Scandinavia")));
    steps.push_back(Wait(Tut1SelectUkraine, UkraineTerritory,
                         "Now " + t + " on Ukraine to order your armies to attack there.",
                         BalloonTrigger::AttackDialogOpened, T + " Ukraine", Select("Ukraine")));
    // This step lets only Ukraine be selected, so a player who loses the selection could not pick
    // Scandinavia again from here. Going back to the earlier step restores that permission.
    steps.back().AddTrigger(BalloonTrigger::Deselect, jumpTo(Tut1SelectScand));
    // Only an attack with exactly 5 armies is accepted; 4 is answered with no.
    steps.push_back(Wait(Tut1ConfirmAttack, AttackOkayButton,
                         T + " OK to confirm the order and attack with all five armies. When attacking, you usually "
                             "want to attack with at least twice as many armies as the defending territory has.",
                         BalloonTrigger::AttackEntered, T + " OK", Only(BalloonPermissionSubmitAttackWithExactly{5})));
    // If an attack on Ukraine is already among the orders, asking for it again would leave the
    // player waiting for an AttackEntered that has already happened.
    steps.back().SkipStep = skipWhenAttacked("Ukraine");
    // The step allows submitting but no territory selection, so after an aborted attack the player
    // has to return to choosing the source to open the dialog again.
    steps.back().AddTrigger(BalloonTrigger::AttackAborted, jumpTo(Tut1SelectScand));
    Breadcrumb::Set("MakeTutorialSteps.5");
    steps.push_back(Next(Tut1QueueInfo, OrdersList,
                         "Attacks do not happen immediately after you issue them.  When you issue orders to your "
                         "troops, they are stored in the orders list on the right.  Here you can modify your orders "
                         "if you make a mistake."));
    steps.push_back(Wait(Tut1NextFromAttacks, CommitButton,
                         "Since we are done issuing attacks, " + t + " the Commit button.", BalloonTrigger::TurnAdvance,
                         T + " Commit", Only(BalloonPermissionCommitTurn{})));
    // Once the player is no longer building a turn there is nothing left to commit, so the request
    // is passed over.
    steps.back().SkipStep = skipUnlessBuilding;

    steps.push_back(Next(Tut2Intro, UkraineTerritory, "Congratulations, your armies successfully conquered Ukraine!"));
    // Holds the second part back until the first turn has been played out: the count must be 1 and
    // a new turn must be open for orders.
    steps.back().DoNotTriggerUntil = waitForTurn(1);
    // The check belongs in OnLaunch because the result of the attack is unknown while the list is
    // being built. By launch, the wait above has let the turn finish.
    steps.back().OnLaunch = [captured] { captured("Ukraine", "Ukraine not captured"); };
    steps.push_back(Wait(Tut2BonusIntro, EuropeBonusLink,
                         "This \"3\" next to Europe indicates that it is a bonus that is worth three extra armies per "
                         "turn.  " +
                             T + " it to highlight the bonus.",
                         BalloonTrigger::EuropeBonusSelected, T + " the 3"));
    steps.push_back(Next(Tut2EuropeBonus, NorthernAndSouthernEurope,
                         "You control all of Europe except for these two territories.  Once you capture them, you "
                         "will control the entire bonus and receive an additional three armies per turn."));
    // Adds 1.5 seconds to the usual wait before this balloon appears.
    steps.back().ExtraDelayMS = 1500;
    steps.push_back(Wait(Tut2Deploy, UkraineTerritory,
                         "Let's start by conquering Northern Europe.  Deploy your new armies to Ukraine by " + tapping +
                             " there five times.",
                         BalloonTrigger::DeployToUkraineComplete, T + " Ukraine", Select("Ukraine")));
    steps.push_back(Wait(Tut2StartFirstAttack, UkraineTerritory, T + " Ukraine.",
                         BalloonTrigger::UkraineSelectedAsSourceOfAttack, T + " Ukraine", Select("Ukraine")));
    steps.push_back(Wait(Tut2FirstAttackOpened, NorthernEuropeTerritory, "Now " + t + " Northern Europe.",
                         BalloonTrigger::AttackDialogOpened, T + " Northern Europe", Select("Northern Europe")));
    // Only Northern Europe can be selected here, so a lost selection leads back to the step that
    // allows Ukraine.
    steps.back().AddTrigger(BalloonTrigger::Deselect, jumpTo(Tut2StartFirstAttack));
    // Has no permissions, so the attack cannot be submitted while the number is still being set.
    // Reaching 3 fires the trigger, and the next step then accepts exactly 3.
    steps.push_back(Wait(Tut2SetArmies, ArmiesSlider,
                         "Let's only attack with three armies so that we can send the others to Southern Europe.  Set "
                         "the number of armies to 3.",
                         BalloonTrigger::AttackArmiesSetTo3, "Set slider to 3"));
    steps.back().AddTrigger(BalloonTrigger::AttackAborted, jumpTo(Tut2StartFirstAttack));
    steps.push_back(Wait(Tut2ConfirmFirstAttack, AttackOkayButton, T + " OK to attack with three armies.",
                         BalloonTrigger::AttackEntered, T + " OK", Only(BalloonPermissionSubmitAttackWithExactly{3})));
    steps.back().SkipStep = skipWhenAttacked("Northern Europe");
    steps.back().AddTrigger(BalloonTrigger::AttackAborted, jumpTo(Tut2StartFirstAttack));
    // Jump target for the second attack. Its hooks return here and not to Tut2StartFirstAttack, so
    // the order for Northern Europe is not asked for twice.
    steps.push_back(Wait(Tut2StartSecondAttack, UkraineTerritory,
                         "Since we only attacked Northern Europe with three, we still have six armies in Ukraine that "
                         "are not doing anything.  " +
                             T + " Ukraine again.",
                         BalloonTrigger::UkraineSelectedAsSourceOfAttack, T + " Ukraine", Select("Ukraine")));
    steps.push_back(Wait(Tut2SecondAttackOpened, SouthernEuropeTerritory,
                         "Let's send them to Southern Europe so we can capture the rest of the bonus.",
                         BalloonTrigger::AttackDialogOpened, T + " Southern Europe", Select("Southern Europe")));
    steps.back().AddTrigger(BalloonTrigger::Deselect, jumpTo(Tut2StartSecondAttack));
    // Any count from 4 up is accepted, so sending all six passes, and so does 5, while 3 is
    // refused.
    steps.push_back(Wait(Tut2ConfirmSecondAttack, AttackOkayButton, T + " OK to order the attack of Southern Europe.",
                         BalloonTrigger::AttackEntered, T + " OK", Only(BalloonPermissionSubmitAttackWithAtLeast{4})));
    // The test goes by destination, so the earlier order against Northern Europe does not cause
    // this step to be skipped.
    steps.back().SkipStep = skipWhenAttacked("Southern Europe");
    steps.back().AddTrigger(BalloonTrigger::AttackAborted, jumpTo(Tut2StartSecondAttack));
    steps.push_back(Wait(Tut2NextFromAttacks, CommitButton, "Since we are done issuing attacks, " + t + " Commit.",
                         BalloonTrigger::TurnAdvance, T + " Commit", Only(BalloonPermissionCommitTurn{})));
    steps.back().SkipStep = skipUnlessBuilding;

    steps.push_back(Next(Tut3Intro, EuropeBonusLink,
                         "Congratulations, you have now conquered the entire Europe bonus giving you three extra "
                         "armies per turn!"));
    // The same wait as for the second part, now with a count of 2, so both attacks have been
    // resolved before the balloon congratulates the player.
    steps.back().DoNotTriggerUntil = waitForTurn(2);
    steps.back().OnLaunch = [captured] {
        captured("Southern Europe", "Southern Europe not captured");
        captured("Northern Europe", "Northern Europe not captured");
    };
    steps.push_back({Tut3Finish, BalloonType::SkipToLevel1OrPractice, InformationOnly,
                     game.IsKelvArena
                         ? "You have got the basics down now.  If you want more practice, you can keep playing and "
                           "capture Africa.  Otherwise, you can return to Quorvel Idle"
                         : "You have got the basics down now.  If you want more practice, you can keep playing and "
                           "capture Africa.  Otherwise, you can skip straight to Level 1, where there will be "
                           "opponents to fight against.",
                     kNothing});
    // No turn number is needed, since the step before has already waited for turn 2. This one only
    // requires that the player can give orders.
    steps.back().DoNotTriggerUntil = game.IsBuildingTurn;
    Breadcrumb::Set("MakeTutorialSteps.end");
    return steps;
}

std::vector<BalloonStep> SurrenderSteps(BalloonManager& manager,
                                        const std::optional<std::string>& pendingSurrenderTutorial) {
    using enum BalloonStepEnum;
    using enum BalloonPointAt;
    const auto backToTheMenu = [m = &manager] { m->JumpToStepByName(STMenu); };
    std::optional<int> timesBooted;
    std::optional<int> bootPercentage;
    // Cleared first, because the flag outlives this call: without a usable record, the value of an
    // earlier script would otherwise remain.
    MultiDay() = false;
    if (pendingSurrenderTutorial) {
        std::optional<JsonValue> record;
        // Text that cannot be parsed leaves the record empty, and the practice script follows. The
        // two OrThrow reads further down lie outside this block, so whatever they throw reaches
        // the caller.
        try {
            record = JsonValueUtility::Parse(*pendingSurrenderTutorial);
        } catch (const std::exception&) {
        }
        if (record && record->is_object()) {
            const int logTurns = JsonValueUtility::GetIntOrThrow(*record, "logturns");
            const bool rt = JsonValueUtility::GetBoolOrThrow(*record, "rt");
            // Zero turns with rt false selects the multi-day script. Three turns, or rt true,
            // selects the practice one.
            MultiDay() = logTurns == 0 && !rt;
            // These two may be absent. The script then simply goes without the sleep step.
            timesBooted = JsonValueUtility::GetIntOrNull(*record, "TimesBooted");
            bootPercentage = JsonValueUtility::GetIntOrNull(*record, "BootPercentage");
        }
    }

    std::vector<BalloonStep> steps;
    std::string conclusion;
    // The three balloons here share the name STIntro, so a jump by that name would reach only the
    // first. This branch registers no jumps.
    if (MultiDay()) {
        steps.push_back(Next(STIntro, InformationOnly, "Hello!  It looks like you got booted from a game recently :("));
        steps.push_back(Next(STIntro, InformationOnly,
                             "You may not have noticed the game, as you didn't even take a single turn.\n\nBe sure to "
                             "check your notifications so that you're notified of when it's your turn.  You usually "
                             "have to take your turn within 1 day to avoid getting booted."));
        steps.push_back(Next(STIntro, InformationOnly,
                             "If your boot rate gets too high, you'll be excluded from games and tournaments due to "
                             "prerequisites.\n\nIf you get invited to a game that starts with QM, that stands for "
                             "Quickmatch.  You can find the controls for Quickmatch under Multi-Player."));
        conclusion = "Thanks for your efforts in helping to make Quorvel a better place!";
    } else {
        steps.push_back(Next(STIntro, InformationOnly,
                             "Hello!  It looks like you got booted from a game recently :(\n\n It's important to "
                             "surrender instead of letting yourself get booted.  Let's take a minute to practice."));
        steps.push_back(
            Next(STYourTerrs, YourTerritories, "Oh no!  It looks like you're surrounded.  It's time to give up."));
        steps.push_back(Wait(STMenu, GameMenuBtn, "Open the game menu", BalloonTrigger::OpenMenu, ""));
        // Removes the instruction line that Wait has set, so the step has none at all.
        steps.back().TriggerTextOpt.reset();
        steps.push_back(Wait(STSurrenderButton, SurrenderButton, "Select Surrender", BalloonTrigger::ClickedSurrender,
                             "", Only(BalloonPermissionSurrender{})));
        steps.back().TriggerTextOpt.reset();
        // Closing the menu, or cancelling the prompt in the next step, returns to STMenu, from
        // where the player goes through the menu again.
        steps.back().AddTrigger(BalloonTrigger::CloseMenu, backToTheMenu);
        steps.push_back(
            Wait(STSurrenderAlert, AlertYesButton, "Confirm the surrender", BalloonTrigger::Surrendered, ""));
        steps.back().TriggerTextOpt.reset();
        steps.back().AddTrigger(BalloonTrigger::SurrenderPromptCancelled, backToTheMenu);
        conclusion =
            "Surrendering is important because it avoids making your opponent wait.\n\nIf your boot rate gets too "
            "high, you'll be excluded from games and tournaments due to prerequisites.\n\nThanks for your efforts in "
            "helping to make Quorvel a better place!";
    }
    // Both limits must be met: 499 boots at 90 percent add no step, and neither do 800 boots at 29
    // percent.
    if (timesBooted && *timesBooted >= 500 && bootPercentage && *bootPercentage >= 30) {
        // Grows evenly from 10 to 20 seconds and stops there. 500 boots give 10; 1750 give 1250 /
        // 2500 = 0.5 and so 15; 3000 or more give 20.
        const float sleep = 10.0f + 10.0f * std::min(static_cast<float>(*timesBooted - 500) / 2500.0f, 1.0f);
        steps.push_back({STSleep, BalloonType::Next, InformationOnly,
                         "Since you have " + std::to_string(*timesBooted) + " boots and a " +
                             std::to_string(*bootPercentage) +
                             "% boot rate, take a moment to think about the inconvenience you've caused other "
                             "players.  This moment will take even longer if you continue to get booted.",
                         kNothing, BalloonTrigger::None, std::nullopt, sleep});
    }
    steps.push_back({STConclusion, BalloonType::FinishSurrenderTutorial, InformationOnly, conclusion, kNothing});
    return steps;
}

std::vector<BalloonStep> CreateSteps(BalloonManager& manager, LiveVM& root, TemplateIDType templateID) {
    const bool touch = ZkUtility::IsTouchscreen();
    if (templateID == BuiltInTemplate::Tutorial) {
        const GameLinks& links = root.Links;
        // Searches the whole map, since territories are keyed by id and the script knows only
        // names. It throws on an unknown name, so a renamed territory shows up at once instead of
        // leaving a step stuck.
        const auto territoryNamed = [&links](std::string_view name) {
            for (const auto& [id, territory] : links.Map->Territories) {
                if (territory.Name == name) {
                    return id;
                }
            }
            throw std::runtime_error(fmt::format("No territory is named {}", name));
        };
        const GameZk& game = links.GameDetails();
        // The line below takes the first entry as the player, which is only right if there is
        // exactly one.
        Assert::Fatal(game.Players.size() == 1, "The tutorial is for one player");
        const GamePlayer& player = game.Players.begin()->second;
        TutorialGame tutorial{
            .ColorName = player.Color ? player.Color->Name() : "",
            .IsKelvArena = root.IsKelvArena,
            .IsTouchscreen = touch,
            .AttackExistsTo =
                [&root, territoryNamed](std::string_view name) {
                    // Orders are read from the building-turn state, so that state is checked
                    // first. Outside it the answer is no, and the confirm step is not skipped.
                    if (!root.IsIn(LiveStateKind::BuildingTurn)) {
                        return false;
                    }
                    const TerritoryIDType to = territoryNamed(name);
                    return std::ranges::any_of(OrdersOf(root.BuildingTurn().Orders()), [to](const OrderPtr& order) {
                        // The cast gives null for orders of other kinds, which are passed over.
                        // One matching destination is enough, whatever the source or army count.
                        const auto* attack = dynamic_cast<const GameOrderAttackTransfer*>(order.get());
                        return attack && attack->To == to;
                    });
                },
            .IsNeutral =
                [&links, territoryNamed](std::string_view name) {
                    // Fetches the latest standing on each call, so the check at launch sees the
                    // result of the turn just played.
                    return links.LatestStanding().Territories.at(territoryNamed(name)).IsNeutral();
                },
            .NumberOfTurns = [&links] { return links.GameDetails().NumberOfTurns; },
            .IsBuildingTurn = [&root] { return root.IsIn(LiveStateKind::BuildingTurn); },
        };
        // The local tutorial object ends with this return. The steps stay usable because they hold
        // copies of its functions, which refer to root and its links.
        return TutorialSteps(manager, tutorial);
    }
    if (templateID == BuiltInTemplate::SurrenderTutorial) {
        const Player* player = SignIn::CurrentPlayerOpt();
        // With nobody signed in there is no record, and the practice script is built.
        return SurrenderSteps(manager, player ? player->PendingSurrenderTutorial : std::nullopt);
    }
    const ServerGameSP* singlePlayer = root.Links.SinglePlayerGameOpt.get();
    if (singlePlayer && singlePlayer->IntroTextOpt) {
        std::vector<BalloonStep> steps;
        // Null permissions, unlike kNothing, leave the player free to act while the intro text is
        // open.
        steps.push_back({BalloonStepEnum::Intro, BalloonType::Play, BalloonPointAt::InformationOnly,
                         *singlePlayer->IntroTextOpt, std::nullopt});
        return steps;
    }
    // No script applies, so the list is empty.
    return {};
}

}  // namespace quorvel::BalloonStepCreator
