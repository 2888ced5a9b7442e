#include <cstdlib>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/screens/account/coins/coin_wheel.hpp"
#include "client/screens/account/editors/account_editors.hpp"
#include "client/screens/account/help/help_scenes.hpp"
#include "client/screens/account/profile/player_search_scenes.hpp"
#include "client/screens/account/sign_in/sign_in_scenes.hpp"
#include "client/screens/account/sign_in/sign_up_scenes.hpp"
#include "client/screens/account/sign_in/warning_scenes.hpp"
#include "client/screens/settings/settings_scene.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "server/accounts/accounts.hpp"
#include "server/accounts/coins.hpp"
#include "server/game_server.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/paths.hpp"

// Every account screen, reached by clicks in the whole game against a game server of its own, is laid out without
// a fault at the desktop's size and the phone's. With QUORVEL_SCREENSHOTS naming a folder, each is also saved there
// as a picture at both sizes.

namespace quorvel {
namespace {

struct AccountScreens : testing::Test {
    test::TempDir ServerData;
    std::unique_ptr<server::GameServer> Server;
    std::optional<test::TestApp> App;

    AccountScreens() {
        server::ServerOptions options;
        options.DataDir = ServerData.Path();
        options.Hashing = server::HashCost::Least;
        options.Workers = 2;
        Server = std::make_unique<server::GameServer>(options);
        Server->Start();
    }

    ~AccountScreens() override {
        App.reset();
        Server->Stop();
    }

    /// A new device: the whole game on a data folder of its own, pointed at the server.
    test::TestApp& Start() {
        App.reset();
        DeploymentSettings settings;
        settings.Server = fmt::format("http://127.0.0.1:{}/", Server->Port());
        settings.StaticFiles = settings.Server;
        settings.DynamicFiles = settings.Server;
        settings.WebSite = "http://127.0.0.1/";
        App.emplace(test::kDesktopScreen, Options(), settings);
        // The coin wheel is offered where rewarded adverts are; a test stands in for them.
        SettingsScene::CoinWheelEnabledInAutomatedTests() = true;
        CoinWheelDialog::EnabledInAutomatedTests() = true;
        return *App;
    }

    test::TestApp& Game() { return *App; }

    void Await() {
        Game().Ui.WaitUntil([this] { return !Game().WaitText(); }, TimeSpan::FromSeconds(20));
        Game().Settle();
    }

    void Click(const test::Target& target) {
        Game().Click(target);
        Await();
    }

    void Back() {
        Game().Press(engine::KeyCode::Escape);
        Await();
    }

    void BackToMenu() {
        for (int i = 0; i < 8 && Game().SceneName() != "Main Menu"; ++i) {
            Back();
        }
        ASSERT_EQ(Game().SceneName(), "Main Menu");
    }

    /// Looks at what is on screen at both sizes. What a resize closes, such as a menu, `open` opens again.
    void Look(const std::string& name, const std::function<void()>& open = {}) {
        Await();
        const char* folder = std::getenv("QUORVEL_SCREENSHOTS");
        for (const auto& [size, screen] :
             {std::pair{"1280x800", test::kDesktopScreen}, std::pair{"390x844", test::kPhoneScreen}}) {
            if (open) {
                Game().Press(engine::KeyCode::Escape);
            }
            Game().Ui.Resize(screen);
            Game().Settle();
            if (open) {
                open();
                Await();
            }
            EXPECT_THAT(Game().Ui.LayoutProblems(), testing::IsEmpty()) << name << " at " << size;
            if (folder) {
                Game().Ui.SaveScreenshot(std::filesystem::path(folder) / fmt::format("{}-{}.png", name, size));
            }
        }
        if (open) {
            Game().Press(engine::KeyCode::Escape);
        }
        Game().Ui.Resize(test::kDesktopScreen);
        Game().Settle();
        if (open) {
            open();
            Await();
        }
    }

    void OpenAccountMenu(const std::string& item) {
        Click("AccountBtn");
        Click(item);
    }

    /// What a moderator would do to the account; there is no screen for it.
    void Moderate(PlayerIDType id, const std::function<void(Player&)>& change) {
        Server->Core().Db.Write([&](server::Transaction& db) {
            server::Accounts accounts(db);
            server::Account account = accounts.Get(id);
            change(account.Player);
            accounts.Save(account);
        });
    }

    void SignInByEmail(const std::string& email) {
        if (Game().SceneName() != "Sign In") {
            OpenAccountMenu("Sign in");
        }
        Click("Sign in with e-mail");
        Game().Fill(Game().Shown<SignInEmailScene>().EmailBox, email);
        Game().Fill(Game().Shown<SignInEmailScene>().PasswordBox, "Correct-Horse-7731");
        Click("Sign in");
        ASSERT_TRUE(SignIn::IsSignedInFull());
    }

    void SignUp(const std::string& name, const std::string& email) {
        SignUpScene& signUp = Game().Shown<SignUpScene>();
        if (signUp.NameBox->Text().empty()) {
            Game().Fill(signUp.NameBox, name);
        }
        Game().Fill(signUp.EmailBox, email);
        Game().Fill(signUp.Password1Box, "Correct-Horse-7731");
        Game().Fill(signUp.Password2Box, "Correct-Horse-7731");
        Click("Sign up");
        ASSERT_EQ(Game().AlertText(), "Welcome to Quorvel!");
        Click("Okay");
        ASSERT_TRUE(SignIn::IsSignedInFull());
    }
};

TEST_F(AccountScreens, EachIsReachedByClicksAndLaidOutAtBothSizes) {
    // The first device signs up from the sign-in chooser.
    Start();
    Click("AccountBtn");
    Look("account-menu-signed-out", [this] { Game().Click("AccountBtn"); });
    Click("Sign in");
    ASSERT_EQ(Game().SceneName(), "Sign In");
    Look("sign-in");
    Click("Sign in with e-mail");
    Game().Fill(Game().Shown<SignInEmailScene>().EmailBox, "brannoc@screens.example");
    Look("sign-in-email");
    Click(Game().Shown<SignInEmailScene>().DeprecatedSignInBtn);
    Look("sign-in-other");
    Back();
    Click("Forgot your password?");
    Look("forgot-password");
    Back();
    Back();
    Click("Create a free account");
    Look("sign-up");
    SignUp("Brannoc Screens", "brannoc@screens.example");

    // The second device plays first without an e-mail address: the name prompt makes a silent account.
    Start();
    OpenAccountMenu("Help");
    Look("help");
    Click("Contact us");
    Look("contact");
    Click("Report a bug");
    ASSERT_EQ(Game().SceneName(), "Prompt for Name and Color");
    Game().Fill(Game().Shown<PromptForNameAndColorScene>().NameBox, "Ada Screens");
    Look("name-prompt");
    Click("Continue");
    ASSERT_TRUE(SignIn::IsSignedInSilent());
    ASSERT_EQ(Game().SceneName(), "Report Bug");
    Look("report-bug");
    BackToMenu();
    OpenAccountMenu("Sign in");
    Click("Create a free account");
    SignUp("Ada Screens", "ada@screens.example");
    const PlayerIDType ada = SignIn::CurrentPlayer().ID;
    Click("AccountBtn");
    Look("account-menu", [this] { Game().Click("AccountBtn"); });
    Back();

    // Her own profile and its editors.
    OpenAccountMenu("Profile");
    ASSERT_TRUE(Game().Ui.HasTextContaining("Ada Screens"));
    Look("full-profile-own");
    Click("Edit profile");
    Look("change-profile");
    for (const auto& [row, name] :
         {std::pair{"Favorite games", "favorite-games"}, std::pair{"Favorite tournaments", "favorite-tournaments"},
          std::pair{"Ladder standings", "ladder-stats"},
          std::pair{"Coin leaderboard seasons", "coin-leaderboard-stats"}}) {
        Click(row);
        Look(name);
        Back();
    }
    BackToMenu();
    OpenAccountMenu("Achievements");
    ASSERT_EQ(Game().SceneName(), "Achievements");
    Look("achievements");
    BackToMenu();

    // The other player, found by name.
    Click("Community");
    Click("Find players");
    Game().Fill(Game().Shown<PlayerSearchScene>().NameBox, "bran");
    Click("Search");
    ASSERT_EQ(Game().Shown<PlayerSearchScene>().ResultsLabel->Text(), "Returned 1 player");
    Look("player-search");
    Click("InspectImage");
    Click("View full profile");
    ASSERT_TRUE(Game().Ui.HasTextContaining("Brannoc Screens"));
    Look("full-profile");
    Click("Games in common");
    Look("common-games");
    BackToMenu();

    // The settings and the editors of the account.
    OpenAccountMenu("Settings");
    Look("settings");
    for (const auto& [button, name] :
         {std::pair{"ChangeNameBtn", "change-name"}, std::pair{"PrimaryChangeColorBtn", "change-color"},
          std::pair{"ChangeEmailBtn", "change-email"}, std::pair{"ChangePasswordBtn", "change-password"},
          std::pair{"ChangeNotificationsBtn", "notification-settings"},
          std::pair{"ChangeVacationBtn", "change-vacation"}, std::pair{"Delete account", "delete-account"}}) {
        Click(button);
        Look(name);
        Back();
    }
    // A name change is free once in five levels, and coins buy one in between.
    Click("ChangeNameBtn");
    Game().Fill(Game().Shown<ChangeNameScene>().NameBox, "Ada Screens Renamed");
    Click("Change name");
    Click("Yep, Change me!");
    if (Game().AlertText()) {
        Click("Okay");
    }
    BackToMenu();
    // She was given coins, and a new account waits a while for its first spin; this one has waited.
    Server->Core().Db.Write(
        [&](server::Transaction& db) { server::Coins(db).Grant(ada, 1000, server::CoinMovement::FreeGift); });
    Moderate(ada, [](Player& player) { player.NextPossibleWheelSpin = TimeZk::UtcNow() - TimeSpan::FromHours(1); });
    OpenAccountMenu("Sign out");
    SignInByEmail("ada@screens.example");
    OpenAccountMenu("Settings");
    Click("ChangeNameBtn");
    Click(Game().Shown<ChangeNameScene>().PurchaseBtn);
    Look("coin-spending");
    BackToMenu();
    ConfigurationVM::SetAutomatedTest(true);
    OpenAccountMenu("Settings");
    Click("Spin");
    Look("coin-wheel");
    Click(Game().Shown<CoinWheelDialog>().SpinBtn);
    Click("Wheel");
    Game().Ui.WaitUntil([this] { return Game().Ui.HasTextContaining("You won!"); }, TimeSpan::FromSeconds(20));
    Look("coin-wheel-result");
    Click("Okay");
    BackToMenu();

    // The first player, on a third device, finds her in turn.
    Start();
    SignInByEmail("brannoc@screens.example");
    const PlayerIDType brannoc = SignIn::CurrentPlayer().ID;
    Click("Community");
    Click("Find players");
    Game().Fill(Game().Shown<PlayerSearchScene>().NameBox, "ada scr");
    Click("Search");
    ASSERT_EQ(Game().Shown<PlayerSearchScene>().ResultsLabel->Text(), "Returned 1 player");
    Click("InspectImage");
    Click("View full profile");
    EXPECT_TRUE(Game().Ui.HasTextContaining("Ada Screens"));
    EXPECT_NE(ada, brannoc);
    BackToMenu();

    // A warning, then a suspension, as the next sign-in finds them.
    Moderate(brannoc, [](Player& player) { player.PendingWarningText = "Insulting other players in game chat."; });
    OpenAccountMenu("Sign out");
    SignInByEmail("brannoc@screens.example");
    Game().Ui.WaitUntil([this] { return Game().SceneName() == "Warning"; }, TimeSpan::FromSeconds(20));
    Game().Fill(Game().Shown<WarningScene>().InputBox, "I understand");
    Look("warning");
    Click("Proceed");
    Moderate(brannoc, [](Player& player) { player.SuspendedUntil = TimeZk::UtcNow() + TimeSpan::FromDays(7); });
    OpenAccountMenu("Sign out");
    SignInByEmail("brannoc@screens.example");
    Game().Ui.WaitUntil([this] { return Game().SceneName() == "Suspended"; }, TimeSpan::FromSeconds(20));
    Look("suspended");
}

}  // namespace
}  // namespace quorvel
