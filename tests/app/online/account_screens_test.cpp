#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/store/kelv_player_vm.hpp"
#include "client/live/live_screen.hpp"
#include "client/live_dialogs/end_game/end_game_dialog.hpp"
#include "client/screens/account/coins/coin_wheel.hpp"
#include "client/screens/account/editors/account_editors.hpp"
#include "client/screens/account/help/help_scenes.hpp"
#include "client/screens/account/profile/player_search_scenes.hpp"
#include "client/screens/account/profile/report_player_scene.hpp"
#include "client/screens/account/sign_in/sign_in_scenes.hpp"
#include "client/screens/account/sign_in/sign_up_scenes.hpp"
#include "client/screens/account/sign_in/warning_scenes.hpp"
#include "client/screens/community/mail/mail_scenes.hpp"
#include "client/screens/levels/single_player_tab.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/screens/settings/settings_scene.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "server/accounts/accounts.hpp"
#include "server/accounts/coins.hpp"
#include "server/community/forums/discussions.hpp"
#include "server/game_server.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/singleplayer/levels/level_progression.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/level_results.hpp"
#include "shared/viewmodels/singleplayer/local_results_vm.hpp"
#include "tests/support/app/level_player.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/paths.hpp"

// Every account screen, reached by clicks in the whole game against a game server of its own, is laid out without
// a fault at the desktop's size and the phone's. With QUORVEL_SCREENSHOTS naming a folder, each is also saved there
// as a picture at both sizes.

namespace quorvel {
namespace {

struct AccountScreens : test::OnlineFixture {
    /// A new device. The coin wheel is offered where rewarded adverts are; a test stands in for them.
    test::TestApp& Start() {
        OnlineFixture::Start();
        CoinWheelDialog::EnabledInAutomatedTests() = true;
        return Game();
    }

    void OpenAccountMenu(const std::string& item) {
        Click("AccountBtn");
        Click(item);
    }

    /// The card of the player found opens at once and fills in when the profile arrives, with its way on.
    void ViewFullProfileOfTheFoundPlayer() {
        Click("InspectImage");
        Game().Ui.WaitUntil([this] { return Game().Ui.Has("View full profile"); }, TimeSpan::FromSeconds(20));
        Click("View full profile");
    }

    /// What the operator does with the server's program, on the folder of the server that runs.
    void Operate(const std::vector<std::string>& options) {
        const test::ServerCommandResult done = test::RunServerCommand(ServerData.Path(), options);
        ASSERT_EQ(done.Status, 0) << done.Output;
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
    // Without an outside service to sign in with, as on this desktop, the way to one is left out.
    EXPECT_FALSE(Game().Ui.HasTextContaining("Did you previously sign in"));
    Look("sign-in-email");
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
    // Without a wiki page on it, the game says how a player is reported.
    Click("Report a player");
    EXPECT_THAT(Game().AlertText().value_or(""), testing::HasSubstr("choose Report"));
    Click("Okay");
    Click("Report a bug");
    ASSERT_EQ(Game().SceneName(), "Prompt for Name and Color");
    EXPECT_EQ(Game().SceneTitle(), "Your name and color");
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
    // A trophy that the operator gives her is told with the next reply that brings her notices, as any achievement
    // earned is, and her profile shows it from then on.
    Operate({"--grant-trophy", "ada@screens.example", "BeautifulMap"});
    Click("Multi-player");
    Game().Ui.WaitUntil([this] { return Game().Ui.HasTextContaining("Trophy: Create a beautiful map"); },
                        TimeSpan::FromSeconds(20));
    Look("trophy-toast");
    Game().Ui.WaitUntil([this] { return !Game().Ui.HasTextContaining("Trophy: Create a beautiful map"); },
                        TimeSpan::FromSeconds(20));
    BackToMenu();
    OpenAccountMenu("Profile");
    EXPECT_TRUE(Game().Ui.HasTextContaining("Trophy: Create a beautiful map"));
    Look("full-profile-trophy");
    BackToMenu();

    // The other player, found by name.
    Click("Community");
    Click("Find players");
    Game().Fill(Game().Shown<PlayerSearchScene>().NameBox, "bran");
    Click("Search");
    ASSERT_EQ(Game().Shown<PlayerSearchScene>().ResultsLabel->Text(), "Returned 1 player");
    Look("player-search");
    ViewFullProfileOfTheFoundPlayer();
    ASSERT_TRUE(Game().Ui.HasTextContaining("Brannoc Screens"));
    Look("full-profile");
    // A report of the player reaches the operator and the players they trust to sort reports.
    Click("Report");
    ASSERT_THAT(Game().SceneTitle(),
                testing::AllOf(testing::StartsWith("Report "), testing::HasSubstr("Brannoc Screens")));
    Game().Fill(Game().Shown<ReportPlayerScene>().ReasonBox, "Rude words in every game");
    Look("report-player");
    Click("Send report");
    EXPECT_EQ(Game().AlertText(),
              "Thank you. The operator, or a player they trust to sort reports, will look at your report.");
    Click("Okay");
    EXPECT_TRUE(Game().Ui.HasTextContaining("Brannoc Screens")) << "back on the profile";
    const std::optional<std::int64_t> reported = Server->Core().Db.Read([](server::Transaction& db) {
        return db.Integer("SELECT reported FROM player_reports WHERE reason = 'Rude words in every game'");
    });
    EXPECT_TRUE(reported.has_value());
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
    // Once a minute the device offers a spin that waits by itself, which may come first.
    if (!Game().Showing<CoinWheelDialog>()) {
        Click("Spin");
    }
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
    // Searching before typing anything, or only blanks, finds no one, and says so.
    for (const char* typed : {"", "   "}) {
        Game().Fill(Game().Shown<PlayerSearchScene>().NameBox, typed);
        Click("Search");
        ASSERT_EQ(Game().Shown<PlayerSearchScene>().ResultsLabel->Text(), "Returned 0 players") << '"' << typed << '"';
        ASSERT_FALSE(Game().AlertText()) << '"' << typed << '"';
    }
    Game().Fill(Game().Shown<PlayerSearchScene>().NameBox, "ada scr");
    Click("Search");
    ASSERT_EQ(Game().Shown<PlayerSearchScene>().ResultsLabel->Text(), "Returned 1 player");
    ViewFullProfileOfTheFoundPlayer();
    EXPECT_TRUE(Game().Ui.HasTextContaining("Ada Screens"));
    EXPECT_NE(ada, brannoc);
    BackToMenu();

    // A warning, which the operator gives with the server's program while it runs, as the next sign-in finds it.
    Operate({"--warn", "brannoc@screens.example", "Insulting other players in game chat."});
    OpenAccountMenu("Sign out");
    SignInByEmail("brannoc@screens.example");
    Game().Ui.WaitUntil([this] { return Game().SceneName() == "Warning"; }, TimeSpan::FromSeconds(20));
    EXPECT_TRUE(Game().Ui.HasTextContaining("Insulting other players in game chat."));
    Game().Fill(Game().Shown<WarningScene>().InputBox, "I understand");
    Look("warning");
    Click("Proceed");
    ASSERT_NE(Game().SceneName(), "Warning");
    // A suspension of a player who is signed in: the next request that the device sends is refused, and the
    // suspension takes the whole screen, with its reason.
    Operate({"--suspend", "brannoc@screens.example", "7", "Insulting other players again."});
    Click("Multi-player");
    Game().Ui.WaitUntil([this] { return Game().SceneName() == "Suspended"; }, TimeSpan::FromSeconds(20));
    Await();
    EXPECT_TRUE(Game().Ui.HasTextContaining("Insulting other players again."));
    EXPECT_TRUE(Game().Ui.HasTextContaining("You will have access again on"));
    Look("suspended");
    // The device is not held by the suspended account: it signs out, and the sign-in screen is open to another.
    Click(Game().Shown<SuspendedScene>().SignOutBtn);
    Game().Ui.WaitUntil([this] { return Game().SceneName() == "Sign In"; }, TimeSpan::FromSeconds(20));
    EXPECT_FALSE(SignIn::IsSignedIn());

    // A fourth device, signed out, wins a level of the path past the first few and is invited to sign up before
    // going on; declining goes on to the next level. The levels before it were won already.
    Start();
    // The bots' choices and the dice, the same in every run; the level is won on any seed, in one or more tries.
    const ScopedRandomSeed seed{7};
    SinglePlayerTab& path = *Game().Showing<MainMenuScene>()->SinglePlayerContents;
    SPEManager::PathSPEData(Game().Stack(), [](SPEData& data) {
        for (const TemplateIDType level : {BuiltInTemplate::First, BuiltInTemplate::Fog, BuiltInTemplate::Rnf}) {
            data.GetOrCreateLevelResults(level).Record(RecordSPEType::Win, 40);
        }
        LocalResultsVM::Save(data);
    });
    path.Refresh();
    Game().Settle();
    // Its territories are picked before the first turn.
    const TemplateIDType level = BuiltInTemplate::Wst;
    const auto stations = path.Stations();
    const auto station = std::ranges::find_if(stations, [&](const auto& each) { return each->LevelID() == level; });
    ASSERT_NE(station, stations.end());
    Game().Click(**station);
    test::LevelPlayer player(Game());
    const auto loaded = [this] {
        Game().Ui.WaitUntil(
            [this] {
                const Live* live = Game().Showing<Live>();
                return live && live->IsLoaded() && !live->VM()->Links.IsFinished();
            },
            TimeSpan::FromSeconds(20));
        Game().Settle();
    };
    loaded();
    if (player.VM().BalloonsActive()) {
        Game().Ui.WaitUntil([this] { return Game().Ui.Has("Play"); });
        Game().Click("Play");
        Game().Ui.WaitUntil([&player] { return !player.VM().BalloonsActive(); });
        Game().Settle();
    }
    // Played in the player's seat as the strongest bot would; a game lost is tried again, as a player would.
    for (int attempt = 0; attempt < 10; ++attempt) {
        player.PlayToWin(100);
        // The end shows once the last turn has played out.
        Game().Ui.WaitUntil([this] { return Game().Ui.Has("EndGameDialog"); }, TimeSpan::FromSeconds(300));
        Game().Settle();
        if (player.VM().Links.RequireUs().State == GamePlayerState::Won) {
            break;
        }
        // After a few defeats the game offers to skip the level; not yet, says this player, and tries again.
        for (int clicks = 0; clicks < 4 && player.VM().Links.IsFinished(); ++clicks) {
            if (Game().Ui.Has("Not yet")) {
                Click("Not yet");
            } else if (Game().Ui.Has("EndGameDialog")) {
                Click(Game().Shown<EndGameDialog>().TryAgainBtn);
            }
            Game().Settle();
        }
        loaded();
    }
    ASSERT_EQ(player.VM().Links.RequireUs().State, GamePlayerState::Won);
    // Someone who has tried the Idle mode is no longer invited to it, so only the sign-up is offered.
    KelvPlayerVM::Create();
    Click(Game().Shown<EndGameDialog>().NextLevelBtn);
    ASSERT_EQ(Game().SceneName(), "Sign Up Prompt");
    ASSERT_TRUE(Game().Ui.HasTextContaining("Sign up for a free account!"));
    Look("sign-up-invitation");
    Click("Later");
    const TemplateIDType next = LevelProgression::NextLevel(level).value();
    Game().Ui.WaitUntil(
        [&] {
            return Game().Showing<Live>() && Game().Showing<Live>()->IsLoaded() &&
                   player.VM().Links.Settings->TemplateIDUsed == next;
        },
        TimeSpan::FromSeconds(30));
}

/// The account screens as a player on a desktop or on a phone works them.
struct AccountScreensAtEachSize : AccountScreens, testing::WithParamInterface<engine::ScreenInfo> {
    AccountScreensAtEachSize() { Screen = GetParam(); }
};

// "Mail the creator" writes to the account that the operator names; on a server that names none the entry is left
// out, rather than failing when it is clicked. A player on a desktop or on a phone reaches it, and the mail's page, by
// clicks and reads them whole.
TEST_P(AccountScreensAtEachSize, MailTheCreatorIsOfferedOnceTheOperatorNamesTheAccount) {
    Start();
    OpenAccountMenu("Sign in");
    Click("Create a free account");
    SignUp("Brannoc Screens", "brannoc@screens.example");
    const PlayerIDType brannoc = SignIn::CurrentPlayer().ID;
    const auto openContact = [this] {
        OpenAccountMenu("Help");
        Click("Contact us");
        Await();
    };
    openContact();
    EXPECT_FALSE(Game().Ui.Has("Mail the creator"));
    EXPECT_TRUE(Game().Ui.Has("Report a bug"));
    BackToMenu();

    Operate({"--name-creator", "brannoc@screens.example"});
    Start();
    openContact();
    EXPECT_THAT(Game().Ui.LayoutProblems(), testing::IsEmpty());
    Click("Mail the creator");
    // A player who has no account yet gets a silent one first.
    Game().Ui.WaitUntil([this] { return Game().Showing<CreateDiscussionScene>() != nullptr; },
                        TimeSpan::FromSeconds(20));
    CreateDiscussionScene& mail = Game().Shown<CreateDiscussionScene>();
    // The mail is addressed to the account that the operator named, by its name.
    EXPECT_TRUE(Game().Ui.HasTextContaining("Brannoc Screens"));
    EXPECT_FALSE(Game().Ui.HasTextContaining("Tobrin"));
    EXPECT_THAT(Game().Ui.LayoutProblems(), testing::IsEmpty());
    Game().Fill(mail.SubjectField, "Thank you");
    Game().Fill(mail.InputField, "For a fine game.");
    Click(mail.SubmitBtn);
    Await();
    ASSERT_EQ(Game().AlertText(), std::optional<std::string>("Sent!"));

    const std::optional<DiscussionInfos> brannocs = Server->Core().Db.Read(
        [&](server::Transaction& db) { return server::Discussions(db).PrivateMessages(brannoc, 0, 10); });
    ASSERT_EQ(brannocs->Discussions.size(), 1U);
    EXPECT_EQ(brannocs->Discussions[0].Subject, "Thank you");
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, AccountScreensAtEachSize,
                         testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const testing::TestParamInfo<engine::ScreenInfo>& info) {
                             return info.param.Size.x > info.param.Size.y ? std::string("Desktop")
                                                                          : std::string("Phone");
                         });

}  // namespace
}  // namespace quorvel
