/*
 * Gives the shell its main menu and top-right control, fills the openers for the settings and the
 * mod dialogs, and hangs start-up, per-minute, sign-in and debug work on the hooks of other
 * classes. The lambdas capture nothing and use the stack they are handed at each call, so they
 * hold no state from this function.
 */
#include "app/wiring/wiring.hpp"
#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/application/debug_switches.hpp"
#include "client/platform/openers/account.hpp"
#include "client/platform/openers/developers.hpp"
#include "client/platform/openers/games.hpp"
#include "client/screens/account/top_right_control.hpp"
#include "client/screens/community/chat/chat_room_numbers.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/screens/mods/mod_cache.hpp"
#include "client/screens/mods/mod_error_dialog.hpp"
#include "client/screens/mods/mod_log_dialog.hpp"
#include "client/screens/rating/rating_ask_dialog.hpp"
#include "client/screens/settings/settings_scene.hpp"
#include "client/screens/settings/startup_screen_setting.hpp"
#include "client/shell/app_controller.hpp"
#include "client/shell/debug/debug_menu.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/numbers/parsing.hpp"

namespace quorvel::Wiring {

void WireMenu() {
    Shell().MakeMainMenu = [](StackRef stack) { return std::make_shared<SceneInfoFor<MainMenuScene>>(stack); };
    Shell().TopRightControlRequested.Add([](engine::Object& placeholder, StackRef stack, engine::Component&) {
        engine::CreateView<TopRightControl>(&placeholder, StackOf(stack));
    });
    Open::Settings.Fill(
        [](StackRef stack) { StackOf(stack).Push(std::make_shared<SceneInfoFor<SettingsScene>>(stack)); });

    // This is a reference, so what is set through it below lands on the installed hooks and not on
    // a copy.
    AppController::Hooks& app = AppController::Installed();
    app.StartsInKelv = StartupScreenSetting::StartKelv;
    app.ScreensInit.Add([] {
        ChatRoomIDStorage::Init();
        ChatRoomNumber::Init();
        ModCache::CheckInit();
    });
    Open::ModDevelopmentLog.Fill([](StackRef stack) { ModLogDialog::Open(stack); });
    Open::ServerModError.Fill([](StackRef stack, std::string details) {
        // Only the error's text is at hand here, so both optional arguments stay empty.
        ModErrorDialog::Show(stack, details, std::nullopt, std::nullopt, true);
    });
    app.EveryMinute.Add([](StackRef stack) { RatingAskDialog::CheckLaunch(stack, false); });
    SignInUtility::Installed().RatingAsk.Add([](bool ask) { RatingAskDialog::RatingAsk() = ask; });
    SignInUtility::Installed().PlayerChanged.Add(ChatRoomIDStorage::SignInChanged);
    DebugMenu::Installed().WordsChanged.Add([](StackRef) {
        // The limit changes only while the word is present. "MaxUIScale_2.5" sets 2.5, and a word
        // followed by something that is no number sets 4.
        if (const auto scale = DebugWords::After("MaxUIScale_")) {
            SettingsScene::MaxUIScale() = SharedUtility::ParseFloatOr(*scale, 4);
        }
    });
}

}  // namespace quorvel::Wiring
