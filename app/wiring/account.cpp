/*
 * Fills the account openers with the scenes that answer them, and hands the sign-in, coin wheel
 * and rating code the functions through which they reach the screens. The lambdas work on the
 * stack they are given or, when the sign-in changes, on the stack of every controller. Whether the
 * player is busy is read from the games on the stack, and both the coin wheel and the rating
 * dialog can ask for it.
 */
#include "client/platform/openers/account.hpp"

#include "app/wiring/wiring.hpp"
#include "client/live/game_root.hpp"
#include "client/live/live_screen.hpp"
#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/scheduling/counted_actions.hpp"
#include "client/screens/account/account_openers.hpp"
#include "client/screens/account/coins/coin_wheel.hpp"
#include "client/screens/account/editors/account_editors.hpp"
#include "client/screens/account/help/help_scenes.hpp"
#include "client/screens/account/notifications/notification_settings_scene.hpp"
#include "client/screens/account/profile/achievements_scene.hpp"
#include "client/screens/account/profile/full_profile_scene.hpp"
#include "client/screens/account/profile/player_search_scenes.hpp"
#include "client/screens/account/profile/report_player_scene.hpp"
#include "client/screens/account/sign_in/sign_in_flow.hpp"
#include "client/screens/account/sign_in/sign_in_scenes.hpp"
#include "client/screens/account/sign_in/sign_up_scenes.hpp"
#include "client/screens/account/sign_in/warning_scenes.hpp"
#include "client/screens/rating/rating_ask_dialog.hpp"
#include "client/screens/settings/settings_openers.hpp"
#include "client/shell/app_controller.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/viewmodels/account/account_vms.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/watching_latest_turn_state.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel::Wiring {
namespace {

/// The first game on the stack whose settings are known.
const GameRoot* FirstGameOf(StackRef stack) {
    // A game whose links or settings are not there yet is passed over, so the next one on the
    // stack can answer. The pointer does not own the game, and the callers below use it at once
    // rather than keep it.
    for (const auto& root : StackOf(stack).EntriesOf<GameRoot>()) {
        if (root->Links && root->Links->Settings) {
            return root.get();
        }
    }
    return nullptr;
}

/// The player still has orders to send for the turn, and should not be interrupted.
bool IsMidTurn(const GameRoot& root) {
    // `Us` can be null, which counts as not being mid-turn. `Links` is not checked here, so
    // callers pass a game that came from `FirstGameOf`.
    const GamePlayer* us = root.Links->Us();
    return us && us->State == GamePlayerState::Playing && !us->HasCommittedOrders;
}

}  // namespace

void WireAccount() {
    Open::SignInScreen.Fill(
        [](StackRef stack, std::function<void()> signedIn) { PushInfo<SignInSceneInfo>(stack, std::move(signedIn)); });
    Open::PromptForNameAndColor.Fill([](StackRef stack, std::string forAnalytics, std::string message,
                                        std::function<void()> named) {
        PushInfo<PromptForNameAndColorSceneInfo>(stack, std::move(forAnalytics), std::move(message), std::move(named));
    });
    Open::SignUpNag.Fill([](StackRef stack, std::function<void()> then) {
        PushInfo<SignUpNagSceneInfo>(stack, Action([once = OneTimeInvokeAction(std::move(then))] { once.Invoke(); }));
    });
    Open::Suspended.Fill(SuspendedScene::Show);

    SignInUtility::Hooks& hooks = SignInUtility::Installed();
    Open::ChangeName.Fill(ChangeNameScene::Open);
    Open::ChangeColor.Fill([](StackRef stack, bool alternate, std::function<void()> changed) {
        // The scene takes the opposite flag: `alternate` false is passed on as true.
        ChangeColorScene::Open(stack, !alternate, std::move(changed));
    });
    Open::ChangeEmail.Fill(Pushes<ChangeEmailScene>);
    Open::ChangePassword.Fill(Pushes<ChangePasswordScene>);
    Open::ChangeVacation.Fill(Pushes<ChangeVacationsScene>);
    Open::NotificationSettings.Fill(Pushes<ChangeNotificationSettingsScene>);
    Open::DeleteAccount.Fill(Pushes<DeleteAccountScene>);
    Open::Help.Fill(Pushes<HelpScene>);
    Open::FullProfile.Fill(FullProfileScene::Open);
    Open::ReportPlayer.Fill(ReportPlayerScene::Open);
    // Asked for, so it opens even when no advert is ready.
    Open::CoinWheel.Fill([](StackRef stack) { CoinWheelDialog::CheckLaunch(stack, std::nullopt, true, true); });
    // An offer the player did not ask for passes false for both flags, as do the check each minute
    // and the sign-in hook below.
    Open::OfferCoinWheel.Fill([](StackRef stack) { CoinWheelDialog::CheckLaunch(stack, std::nullopt, false, false); });
    AppController::Installed().EveryMinute.Add(
        [](StackRef stack) { CoinWheelDialog::CheckLaunch(stack, std::nullopt, false, false); });
    // The text is the reason not to launch, and `nullopt` means that no game stands in the way.
    // Only the first game with known settings is looked at; one further along the stack is not.
    CoinWheelDialog::Installed().BusyElsewhere = [](StackRef stack) -> std::optional<std::string> {
        if (const GameRoot* root = FirstGameOf(stack)) {
            if (IsMidTurn(*root)) {
                return "No launch since we're in the middle of playing game " + root->ToString();
            }
            // The live screen and its view model may both be absent, so each is tested before the
            // current state is read.
            if (root->LiveOpt && root->LiveOpt->VM() &&
                dynamic_cast<const WatchingLatestTurnState*>(&root->LiveOpt->VM()->CurrentState())) {
                return std::string("Not launching while in watching latest turn state");
            }
        }
        return std::nullopt;
    };
    // Unlike the coin wheel's check, this gives only the game's name and does not look at the
    // watching state.
    RatingAskDialog::GameMidTurn() = [](StackRef stack) -> std::optional<std::string> {
        const GameRoot* root = FirstGameOf(stack);
        if (root && IsMidTurn(*root)) {
            return root->ToString();
        }
        return std::nullopt;
    };
    hooks.OfferCoinWheel.Add([](StackRef stack) { CoinWheelDialog::CheckLaunch(stack, std::nullopt, false, false); });
    Open::PlayerSearch.Fill(PlayerSearchScene::Open);
    Open::Achievements.Fill([](StackRef stack) {
        // Without a signed-in player there is no one whose achievements could be shown, and the
        // call does nothing.
        if (const auto me = SignIn::PlayerIDOrNull()) {
            AchievementsScene::Open(stack, *me);
        }
    });

    hooks.CheckWarningAndSuspension.Add(WarningScene::CheckWarningAndSuspension);
    hooks.SignUpErrorMessage = SignUpVM::ErrorMessage;
    hooks.PopScenesOnAuthChange.Add([](StackRef, bool) {
        // The stack and the flag passed in are ignored: the sign-in flow is popped under every
        // controller.
        for (SceneController* controller : SceneControllers::All()) {
            PopSignInFlow(controller->Stack());
        }
    });
    hooks.ReturnToSignIn.Add([] {
        for (SceneController* controller : SceneControllers::All()) {
            // Popping comes first, or the new sign-in scene would be popped with the rest. The
            // empty function means that nothing is to follow the sign-in.
            controller->Stack().PopToRoot();
            PushInfo<SignInSceneInfo>(controller->Stack(), std::function<void()>());
        }
    });
}

}  // namespace quorvel::Wiring
