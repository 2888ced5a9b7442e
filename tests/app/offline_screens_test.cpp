#include <functional>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "client/live/live_screen.hpp"
#include "client/live/menu/live_menu.hpp"
#include "client/live/panels/current_status_container.hpp"
#include "client/live/panels/playing_status.hpp"
#include "client/live_dialogs/end_game/end_game_dialog.hpp"
#include "client/screens/create/game/create_game_scene.hpp"
#include "client/screens/levels/single_player_tab.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/screens/settings/settings_scene.hpp"
#include "engine/controls/button.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/singleplayer/level_results.hpp"
#include "shared/viewmodels/singleplayer/local_results_vm.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"
#include "tests/support/app/level_player.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"

// Every offline screen that the journeys of a new player do not pass through, reached by clicks from a fresh start,
// is laid out without a fault at the desktop's size and at the phone's. With QUORVEL_SCREENSHOTS naming a folder,
// each is also saved there at both sizes, to be looked at.

namespace quorvel {
namespace {

using namespace engine;

struct OfflineScreens : testing::Test, test::TestApp {
    /// The bots' choices and the dice, the same in every run.
    const ScopedRandomSeed Seed{1};
    test::LevelPlayer Player{*this};
    int Shots = 0;

    Live& Screen() const { return Player.Screen(); }
    LiveVM& VM() const { return Player.VM(); }

    void Rest() {
        Settle();
        if (const Live* live = Showing<Live>(); live && live->IsLoaded()) {
            Ui.WaitUntil([live] { return !live->CurrentStatus->IsSliding(); });
        }
        Ui.Advance(TimeSpan::FromSeconds(1));
        Settle();
    }

    /// Checks what is showing at both sizes and saves it. A popup, which closes as the window changes, is closed
    /// with Escape and opened again by `open` at each size; it is open when this is called, and left open.
    void Look(const std::string& name, const std::function<void()>& open = {}) {
        test::LookAtEachSize(*this, test::kBothSizes, name, fmt::format("offline-{:02}-{}", ++Shots, name),
                             {.Rest = [this] { Rest(); }, .Open = open});
    }

    void Back() {
        Press(KeyCode::Escape);
        Rest();
    }

    void BackToTheMenu() {
        const auto atTheMenu = [this] {
            return Showing<MainMenuScene>() && Stack().Entries().size() == 1 && !Showing<Dialog>();
        };
        for (int step = 0; step < 6 && !atTheMenu(); ++step) {
            Back();
        }
        ASSERT_NE(Showing<MainMenuScene>(), nullptr);
    }

    SinglePlayerTab& Path() { return *Shown<MainMenuScene>().SinglePlayerContents; }

    LevelOnPath& Station(TemplateIDType level) {
        for (const auto& station : Path().Stations()) {
            if (station->LevelID() == level) {
                return *station;
            }
        }
        throw std::runtime_error("No such station");
    }

    void WaitForTheLevel() {
        Ui.WaitUntil([this] { return Showing<Live>() && Showing<Live>()->IsLoaded(); }, TimeSpan::FromSeconds(30));
        Rest();
    }

    void Quit() {
        Click(Screen().CloseBtn);
        Ui.WaitUntil([this] { return Showing<Live>() == nullptr; });
        Rest();
    }

    /// Opens what a button of the custom game's page opens, looks at it and comes back.
    void LookBehind(ButtonRef& button, const std::string& name) {
        if (!button || !button->Owner().IsActiveInHierarchy()) {
            return;
        }
        const std::string page = SceneName();
        Click(button);
        Rest();
        Look(name);
        for (int step = 0; step < 3 && (SceneName() != page || Showing<Dialog>()); ++step) {
            Back();
        }
        ASSERT_EQ(SceneName(), page) << "back from " << name;
    }
};

TEST_F(OfflineScreens, EachIsReachedByClicksAndLaidOutAtBothSizes) {
    ASSERT_NE(Showing<MainMenuScene>(), nullptr);
    Rest();

    // The menu's tabs, with no server to reach.
    Look("menu-single-player");
    Click("Multi-player");
    Look("menu-multi-player");
    Click("Community");
    Look("menu-community");
    Click("Single-player");
    Rest();

    // A station further on than the player has come.
    const std::vector<Handle<LevelOnPath>>& stations = Path().Stations();
    ASSERT_GT(stations.size(), 3u);
    Click(*stations[3]);
    Rest();
    Look("locked-level");
    if (Showing<Dialog>()) {
        Back();
    }

    // The account menu and what it opens while signed out.
    Click("AccountBtn");
    Look("account-menu", [this] { Click("AccountBtn"); });
    Click("Settings");
    Look("settings");
    // The screen is built again when the window changes size, so its buttons are found again each time.
    for (const auto& [button, name] : {std::pair{&SettingsScene::StartupScreenButton, "settings-start-up-screen"},
                                       std::pair{&SettingsScene::FPSButton, "settings-frame-rate"},
                                       std::pair{&SettingsScene::ThreeDBtn, "settings-3d-maps"}}) {
        const auto open = [this, button] { Click(Shown<SettingsScene>().*button); };
        open();
        Look(name, open);
        Back();
        ASSERT_EQ(SceneName(), "Settings");
    }
    Click(Shown<SettingsScene>().DebugMenuBtn);
    Look("settings-debug-menu");
    BackToTheMenu();
    Click("AccountBtn");
    Click("Help");
    Look("help");
    Click("Privacy policy");
    Look("privacy-policy");
    Back();
    Click("Contact us");
    Look("contact-us");
    BackToTheMenu();

    // Signing in needs a server, but its screens open without one.
    Click("AccountBtn");
    Click("Sign in");
    Look("sign-in");
    Click("Sign in with e-mail");
    Look("sign-in-email");
    Click("Forgot your password?");
    Look("forgot-password");
    Back();
    Back();
    Click("Create a free account");
    Look("sign-up");
    BackToTheMenu();
    Click("AccountBtn");
    Click("Join a clan");
    Rest();
    Look("join-a-clan-offline");
    BackToTheMenu();

    // The custom game's page and every page and dialog that its rows open.
    Click("Custom game");
    Ui.WaitUntil([this] { return Ui.Has("Start Game"); });
    Look("custom-game");
    for (const auto& [button, name] :
         {std::pair{&CreateGame::ChangePlayersBtn, "custom-players"}, std::pair{&CreateGame::TeamsBtn, "custom-teams"},
          std::pair{&CreateGame::ChangeMapBtn, "custom-maps"}, std::pair{&CreateGame::ViewMapBtn, "custom-view-map"},
          std::pair{&CreateGame::LoadTemplateBtn, "custom-load-template"},
          std::pair{&CreateGame::SaveTemplateBtn, "custom-save-template"},
          std::pair{&CreateGame::ChangeInitialDistributionBtn, "custom-distribution"},
          std::pair{&CreateGame::ChangeArmyBtn, "custom-armies"},
          std::pair{&CreateGame::ChangeBootSurrenderBtn, "custom-boot-surrender"},
          std::pair{&CreateGame::ChangePrereqsBtn, "custom-prerequisites"},
          std::pair{&CreateGame::ChangeCardsBtn, "custom-cards"},
          std::pair{&CreateGame::ChangeModsBtn, "custom-mods"}}) {
        LookBehind(Shown<CreateGame>().*button, name);
    }

    // The game in play: its cards, its menu, and a loss by surrender.
    Click("Start Game");
    WaitForTheLevel();
    Player.PlayPastTheIntro();
    Look("custom-in-play");
    Player.PlayTurnAsABot();
    Player.PlayTurnAsABot();
    Look("custom-turn-3");
    PlayingCurrentStatus& status = Shown<PlayingCurrentStatus>();
    if (status.IncomeBreakdownBtn->Owner().IsActiveInHierarchy()) {
        Click(status.IncomeBreakdownBtn);
        Look("custom-income-breakdown");
        Back();
    }
    Click("AI 2");
    Look("custom-player-popup");
    Back();
    Click("Commit");
    Look("custom-not-fully-deployed");
    Back();
    if (Shown<PlayingCurrentStatus>().CardsBtn->Owner().IsActiveInHierarchy()) {
        Click(Shown<PlayingCurrentStatus>().CardsBtn);
        Look("custom-cards-dialog");
        Back();
    }
    Click(Screen().MenuBtn);
    Look("custom-game-menu", [this] { Click(Screen().MenuBtn); });
    Back();
    Click(Screen().MenuBtn);
    Click(std::string(LiveMenu::kSurrenderItem));
    Look("custom-surrender");
    Click(Ui.HasTextContaining("Yes, I surrender") ? "Yes, I surrender" : "Yes, I give up");
    Ui.WaitUntil([this] { return Ui.Has("EndGameDialog"); }, TimeSpan::FromSeconds(20));
    Rest();
    EXPECT_EQ(VM().Links.RequireUs().State, GamePlayerState::SurrenderAccepted);
    Look("custom-lost");
    Click("Close");
    Quit();
    BackToTheMenu();

    // Each level's intro, once every level is open.
    SPEManager::PathSPEData(Stack(), [&](SPEData& data) {
        for (const auto& station : Path().Stations()) {
            data.GetOrCreateLevelResults(station->LevelID()).Record(RecordSPEType::Win, 40);
        }
        LocalResultsVM::Save(data);
    });
    Path().Refresh();
    Rest();
    Look("path-all-won");
    std::vector<TemplateIDType> levels;
    for (const auto& station : Path().Stations()) {
        levels.push_back(station->LevelID());
    }
    for (size_t position = 0; position < levels.size(); ++position) {
        SCOPED_TRACE(fmt::format("level {}", levels[position].GetValue()));
        Click(Station(levels[position]));
        WaitForTheLevel();
        if (VM().BalloonsActive()) {
            Ui.Advance(TimeSpan::FromSeconds(1.5));
        }
        Look(fmt::format("level-{:02}-intro", position));
        Quit();
    }
}

}  // namespace
}  // namespace quorvel
