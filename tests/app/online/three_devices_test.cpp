#include <chrono>
#include <iostream>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "client/chat/messages/chat_message.hpp"
#include "client/chat/panel/chat_panel.hpp"
#include "client/chat/panel/chat_tab.hpp"
#include "client/live/live_screen.hpp"
#include "client/live/menu/live_menu.hpp"
#include "client/live/panels/building_turn_status.hpp"
#include "client/screens/create/game/create_game_scene.hpp"
#include "client/screens/create/players/manage_players_scene.hpp"
#include "client/screens/create/settings/boot_simplifier_setting.hpp"
#include "client/screens/create/settings/customize_settings_scene.hpp"
#include "client/screens/create/templates/save_template_scene.hpp"
#include "client/screens/games/lobby/lobby.hpp"
#include "client/screens/games/open_games/open_games_scene.hpp"
#include "client/screens/main_menu/multi_player_tab.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/tab_strip.hpp"
#include "engine/controls/toggle.hpp"
#include "engine/services/files.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "tests/support/app/device_seats.hpp"
#include "tests/support/app/level_player.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/game_server/server_process.hpp"

namespace quorvel {
namespace {

const std::string kThreeDevicesGameName = "Ridge of Three";
const std::string kThreeDevicesPassword = "Three-Devices-5530";
const std::string kTemplateName = "Ridge rules";

/// Three devices, each the whole game in a process of its own with a data folder of its own, and one quorvel-server
/// program. The host's device runs in the test's process and starts the other two as copies of the test program;
/// they meet at steps through files in a folder that all three share.
struct ThreeDevices : test::OnlineFixture {
    ThreeDevices() : OnlineFixture(ServerElsewhere{}) {
        if (!Seats.IsHost()) {
            PointAt(Seats.Port());
        }
    }

    void TearDown() override {
        if (HasFailure()) {
            if (!Seats.IsHost()) {
                Say("failed");
            }
            if (App) {
                std::cerr << fmt::format("{}'s device shows {}: {}\n", Seat(), Game().SceneName(),
                                         fmt::join(Game().Ui.Texts(), " | "));
            }
            if (Seats.IsHost()) {
                std::cerr << Seats.Logs();
            }
        }
    }

    const std::string& Seat() const { return Seats.Seat(); }
    /// Tells the others that this seat has come to the step, with what they need to know of it.
    void Say(const std::string& step, const std::string& text = "") { Seats.Say(step, text); }
    /// Waits, with the game running, until that seat has come to the step, and returns what it said.
    std::string Hear(const std::string& seat, const std::string& step) {
        return Seats.Hear(Game(), seat, step, std::chrono::minutes(8));
    }

    /// Waits on real time, with the game running.
    void WaitFor(const std::function<bool()>& condition, std::chrono::seconds most = std::chrono::seconds(60)) {
        const auto deadline = std::chrono::steady_clock::now() + most;
        Game().Ui.WaitUntil(
            [&] {
                if (std::chrono::steady_clock::now() > deadline) {
                    throw std::runtime_error("Gave up waiting");
                }
                return condition();
            },
            TimeSpan::FromDays(1));
        Game().Settle();
    }

    /// Waits for the other devices to end, and whether each ended well.
    void ExpectTheOthersPassed() { EXPECT_TRUE(Seats.OthersPassed()) << Seats.Logs(); }

    void SignUp(const std::string& name) {
        Start();
        OnlineFixture::SignUp(name, fmt::format("{}@three.example", name), kThreeDevicesPassword);
    }

    // The steps that every seat takes alike.

    Lobby& ShownLobby() {
        WaitFor([this] { return Game().Showing<Lobby>() != nullptr; });
        Await();
        return Game().Shown<Lobby>();
    }

    void ChatInTheLobby(const std::string& line) {
        // The lobby may be drawn again as the game changes, on its first tab; the player clicks the chat's again.
        WaitFor(
            [this] {
                if (!Game().Showing<ChatTab>()) {
                    Game().Click(ShownLobby().Tabs->Tab(Lobby::kChatTab));
                }
                return Game().Showing<ChatTab>() != nullptr;
            },
            std::chrono::seconds(20));
        // A refresh that the other player's join set off may cover the box for a moment; the player waits for it.
        Await();
        ChatTab& tab = Game().Shown<ChatTab>();
        const engine::InputFieldRef box = tab.SendChatText;
        Game().Fill(box, line);
        Click(tab.SendChatButton);
        try {
            WaitFor([&] { return Game().Ui.HasTextContaining(line); });
        } catch (const std::exception&) {
            // Whether the line was sent, or is still in the box that it was typed into.
            // And what the lobby's conversations hold, shown or not, to tell a lost line from a hidden one.
            std::vector<std::string> held;
            if (const Lobby* lobby = Game().Showing<Lobby>(); lobby && lobby->ChatPanel) {
                for (const ChatTab* tab : lobby->ChatPanel->AllChatTabs()) {
                    for (const ChatMessage* row : tab->ChatContainer->GetAllInChildren<ChatMessage>()) {
                        held.push_back(row->Shown().Message);
                    }
                }
            }
            ADD_FAILURE() << fmt::format("\"{}\" never showed; its box is {}; the chat tab is {}; the lobby holds {}",
                                         line, box ? fmt::format("still there, holding \"{}\"", box->Text()) : "gone",
                                         Game().Showing<ChatTab>() ? "showing" : "not showing", held);
            throw;
        }
    }

    void ChatInTheGame(const std::string& line) {
        Game().Press(engine::KeyCode::T);
        WaitFor([this] { return Game().Showing<ChatTab>() != nullptr; }, std::chrono::seconds(10));
        ChatTab& tab = Game().Shown<ChatTab>();
        Game().Fill(tab.SendChatText, line);
        Click(tab.SendChatButton);
        WaitFor([&] { return Game().Ui.HasTextContaining(line); });
        Game().Press(engine::KeyCode::Escape);
        Await();
    }

    /// What another player wrote reaches the game's chat, by push.
    void SeeInTheGamesChat(const std::string& line) {
        Game().Press(engine::KeyCode::T);
        WaitFor([&] { return Game().Ui.HasTextContaining(line); });
        Game().Press(engine::KeyCode::Escape);
        Await();
    }

    test::LevelPlayer& EnterTheGame() {
        // The host waits longest, so that a seat that fails says why before the host gives up.
        WaitFor([this] { return Game().Showing<Live>() && Game().Showing<Live>()->IsLoaded(); },
                std::chrono::seconds(Seats.IsHost() ? 180 : 90));
        Game().Settle();
        _player.emplace(Game());
        return *_player;
    }

    int Turn() { return _player->VM().Links.GameDetails().NumberOfTurns; }

    /// A request that was under way while the server was down ends in the notice that the game could not connect,
    /// which the player closes before going on.
    void CloseAnOutageNotice() {
        if (Game().Ui.HasTextContaining("could not connect to the Quorvel servers")) {
            Game().Click("Close");
        }
    }

    /// Deploys every army of the turn on a territory of ours, by clicks, and commits.
    void DeployAndCommit() {
        test::LevelPlayer& player = *_player;
        player.PlayWholeCards();
        const TerritoryIDType home = *std::ranges::find_if(Keys(player.Standing().Territories),
                                                           [&](TerritoryIDType id) { return player.Ours(id); });
        CloseAnOutageNotice();
        Game().Click("Deploy");
        player.DeployOn(home, player.Income());
        CloseAnOutageNotice();
        Game().Click(player.Screen().BuildingTurnCurrentStatus->CommitButton());
        if (Game().Ui.Has("Yes, I don't need to attack this turn")) {
            Game().Click("Yes, I don't need to attack this turn");
        }
    }

    /// Waits, without a click, for the turn after this one to come from the server, and watches it play out.
    void WaitForTheTurnAfter(int turn) {
        test::LevelPlayer& player = *_player;
        WaitFor([&] { return player.VM().Links.IsFinished() || Turn() > turn; }, std::chrono::seconds(300));
        for (int frames = 0; !player.VM().Links.IsFinished() && !player.VM().IsIn(LiveStateKind::BuildingTurn);
             ++frames) {
            // A turn that comes in while the player waits is offered to watch; they skip to the next.
            if (Game().Ui.Has("Skip")) {
                Game().Click("Skip");
            }
            ASSERT_LT(frames, 480) << "The turn's replay never ended";
            Game().Skip(TimeSpan::FromSeconds(0.25));
        }
        Game().Settle();
    }

    /// The player sees only what fog lets them see: some territories are hidden, and none of ours is.
    void ExpectFog() {
        const GameStanding& standing = _player->Standing();
        const auto fogged = std::ranges::count_if(Values(standing.Territories), [](const TerritoryStanding& each) {
            return each.OwnerPlayerID == TerritoryStanding::FogPlayerID;
        });
        EXPECT_GT(fogged, 0);
        for (const TerritoryIDType id : Keys(standing.Territories)) {
            if (_player->Ours(id)) {
                EXPECT_NE(standing.Territories.at(id).OwnerPlayerID, TerritoryStanding::FogPlayerID);
            }
        }
    }

    /// The rules of the game: a real-time practice game whose players are booted after three minutes, and whose bots
    /// give up when one human is left.
    void SetTheRules();
    /// The host saves the rules as a template and makes the game from it.
    void MakeTheGame();
    /// The host hands the game's last open seat to a bot from the lobby, which fills the game.
    void GiveTheOpenSeatToABot();
    /// How many open seats the players of the game being changed hold.
    int OpenSeatsIn(ManagePlayersScene& players);
    /// Brannoc's or Cassia's part, on a device of their own.
    void PlayTheSeat();

    const GamePlayer& FindPlayer(const std::string& name) {
        for (const GamePlayer& player : Values(_player->VM().Links.GameDetails().Players)) {
            if (player.DisplayName() == name) {
                return player;
            }
        }
        throw std::runtime_error("No player " + name);
    }

    test::DeviceSeats Seats{"ada"};

    std::optional<test::LevelPlayer> _player;
};

void ThreeDevices::MakeTheGame() {
    ThreeDevices& ada = *this;
    ada.Click("Multi-player");
    ada.Click("Create game");
    ada.WaitFor([&] { return ada.Game().Showing<CreateGame>() != nullptr; }, std::chrono::seconds(10));
    ada.SetTheRules();
    ada.Click(ada.Game().Shown<CreateGame>().SaveTemplateBtn);
    ada.Game().Fill(ada.Game().Shown<SaveTemplateScene>().TemplateNameBox, kTemplateName);
    ada.Click(ada.Game().Shown<SaveTemplateScene>().SaveBtn);
    ada.BackToMenu();

    ada.Click("Create game");
    ada.WaitFor([&] { return ada.Game().Showing<CreateGame>() != nullptr; }, std::chrono::seconds(10));
    ada.Click(ada.Game().Shown<CreateGame>().LoadTemplateBtn);
    ada.WaitFor([&] { return ada.Game().Ui.HasTextContaining(kTemplateName); }, std::chrono::seconds(20));
    ada.Click("Load");
    ada.WaitFor([&] { return ada.Game().Showing<CreateGame>() != nullptr; }, std::chrono::seconds(10));
    CreateGame& create = ada.Game().Shown<CreateGame>();
    EXPECT_TRUE(ada.Game().Ui.HasTextContaining(kTemplateName));
    ada.Game().Fill(create.GameNameBox, kThreeDevicesGameName);

    // Brannoc by name, and two seats that anyone may take: one for Cassia, one that a bot takes later.
    ada.Click(create.ChangePlayersBtn);
    ManagePlayersScene& players = ada.Game().Shown<ManagePlayersScene>();
    ada.Click(players.Tabs->Tab(2));
    ada.Game().Fill(players.SearchBox, "Brannoc");
    ada.Click(players.SearchBtn);
    ada.WaitFor([&] { return players.SearchBubbles->ChildCount() > 0; });
    ada.Click(*players.SearchBubbles->Children().front()->Find("AddToGameBtn"));
    ada.Click(players.Tabs->Tab(1));
    ada.Click(*players.OpenSeatBubbles->Children().front()->Find("AddToGameBtn"));
    ada.Click(*players.OpenSeatBubbles->Children().front()->Find("AddToGameBtn"));
    // Each glides from its tab into the team.
    ada.WaitFor([&] { return ada.OpenSeatsIn(players) == 2; });
    EXPECT_EQ(ada.OpenSeatsIn(players), 2);
    ada.Click(players.OkayBtn);
    ada.Click(ada.Game().Shown<CreateGame>().CreateGameBtn);
    ada.AgreeToTheRules();
    ada.ShownLobby();
    EXPECT_TRUE(ada.Game().Ui.HasTextContaining("Brannoc"));
    EXPECT_FALSE(ada.Game().Ui.HasTextContaining("no longer being advertised"));
}

void ThreeDevices::GiveTheOpenSeatToABot() {
    Click(ShownLobby().AddRemovePlayersBtn);
    WaitFor([this] { return Game().Showing<ManagePlayersScene>() != nullptr; }, std::chrono::seconds(20));
    Await();
    ManagePlayersScene& players = Game().Shown<ManagePlayersScene>();
    ASSERT_EQ(OpenSeatsIn(players), 1);
    engine::Object* seat = nullptr;
    for (engine::Label* label : players.TeamsContainer->GetAllInChildren<engine::Label>()) {
        if (label->Text().find("Open Seat") == std::string::npos) {
            continue;
        }
        for (engine::Object* above = &label->Owner(); above && !seat; above = above->Parent()) {
            if (above->Name() == "PlayerBubble") {
                seat = above->Find("RemoveBtn");
            }
        }
    }
    ASSERT_NE(seat, nullptr);
    Click(*seat);
    EXPECT_EQ(OpenSeatsIn(players), 0);
    Click(players.Tabs->Tab(3));
    Click(*players.AIBubbles->Children().front()->Find("AddToGameBtn"));
    Click(players.OkayBtn);
}

int ThreeDevices::OpenSeatsIn(ManagePlayersScene& players) {
    return static_cast<int>(std::ranges::count_if(
        players.TeamsContainer->GetAllInChildren<engine::Label>(),
        [](const engine::Label* label) { return label->Text().find("Open Seat") != std::string::npos; }));
}

void ThreeDevices::SetTheRules() {
    Click(Game().Shown<CreateGame>().ChangeBootSurrenderBtn);
    Click("Real-time game (game should be played in a single sitting)");
    BootSimplifierSetting& boot = Game().Shown<BootSimplifierSetting>();
    Game().Fill(boot.DirectBootBox, "3");
    // No banked time, so that a player who is away is booted once the three minutes are up.
    Game().Fill(boot.InitialBankBox, "0");
    Game().Fill(boot.BankGainBox, "0");
    if (!boot.AutoBootToggle->IsOn()) {
        Click(boot.AutoBootToggle);
    }
    Click("AIs surrender when only one human remains");
    // A ranked game takes no bots; this one gives a seat to a bot in its lobby.
    Click("Practice Game (no points/achievements can be earned)");
    Click(Game().Shown<CustomizeSettingsScene>().SubmitBtn);
    ASSERT_EQ(Game().SceneName(), "Create Multi-Player Game") << Game().AlertText().value_or("");
    ASSERT_FALSE(Game().Shown<CreateGame>().BuildingSettings->RankedGame);
}

TEST_F(ThreeDevices, ItsSeatsPlayOneGameTogether) {
    if (!Seats.IsHost()) {
        PlayTheSeat();
        return;
    }
    const std::vector<std::string> files{"--files", engine::ResourceDirectory().string()};
    auto server = std::make_unique<test::ServerProcess>(ServerData.Path(), files);
    const int port = server->Port();
    PointAt(port);
    Seats.StartOthers({"brannoc", "cassia"}, "ThreeDevices.ItsSeatsPlayOneGameTogether", port);

    // Everyone signs up on their own device.
    SignUp("Ada");
    Hear("brannoc", "ready");
    Hear("cassia", "ready");

    // The game, made from a template: Brannoc is invited by name, Cassia takes an open seat, and a bot the other.
    MakeTheGame();
    Say("created");
    Hear("brannoc", "joined");
    // Her lobby learns of it by push, and is drawn again.
    WaitFor([this] { return !Game().Ui.HasTextContaining("These players have been invited but have not joined yet"); });
    ChatInTheLobby("Ada is here");
    WaitFor([&] { return Game().Ui.HasTextContaining("Brannoc is here"); });
    Say("chatted");

    // Cassia takes one open seat; Ada gives the other to a bot, and with that the game is full and starts.
    Hear("cassia", "joined");
    WaitFor([this] {
        if (Game().Showing<ChatTab>()) {
            Game().Click(ShownLobby().Tabs->Tab(Lobby::kLobbyTab));
        }
        return Game().Ui.HasTextContaining("Cassia");
    });
    GiveTheOpenSeatToABot();

    // The first turn is played by all three.
    EnterTheGame();
    {
        const GameZk& game = _player->VM().Links.GameDetails();
        EXPECT_TRUE(game.OpenSeats.empty());
        EXPECT_EQ(std::ranges::count_if(Values(game.Players), [](const GamePlayer& p) { return p.IsAI(); }), 1);
        EXPECT_TRUE(FindPlayer("Cassia").WasOpenSeat);
    }
    SeeInTheGamesChat("Cassia is here");
    ExpectFog();
    const int first = Turn();
    DeployAndCommit();
    WaitForTheTurnAfter(first);
    Say("turn-1");
    Hear("brannoc", "turn-1");
    Hear("cassia", "turn-1");

    // The server is killed between turns and started again on the same folder and port.
    server->Kill();
    std::vector<std::string> again = files;
    again.insert(again.end(), {"--port", std::to_string(port)});
    server = std::make_unique<test::ServerProcess>(ServerData.Path(), again);
    ASSERT_EQ(server->Port(), port);
    Say("restarted");
    const int second = Turn();
    EXPECT_EQ(second, first + 1);
    DeployAndCommit();

    // Cassia has left the game; once her time is up she is booted, and the turn goes on without her.
    WaitForTheTurnAfter(second);
    Say("turn-2");
    EXPECT_EQ(FindPlayer("Cassia").State, GamePlayerState::Booted);

    // Brannoc surrenders; the bot gives up with only Ada left, and she wins.
    Hear("brannoc", "surrendered");
    WaitFor([this] { return _player->VM().Links.IsFinished(); }, std::chrono::seconds(120));
    EXPECT_EQ(_player->VM().Links.RequireUs().State, GamePlayerState::Won);
    Say("won");
    ExpectTheOthersPassed();
}

void ThreeDevices::PlayTheSeat() {
    const bool brannoc = Seat() == "brannoc";
    SignUp(brannoc ? "Brannoc" : "Cassia");
    Say("ready");
    Hear("ada", "created");
    if (brannoc) {
        // The invitation comes to his list of games by push.
        Click("Multi-player");
        WaitFor([this] { return Game().Ui.HasTextContaining(kThreeDevicesGameName); });
        Click(kThreeDevicesGameName);
        Click(ShownLobby().JoinBtn);
        AgreeToTheRules();
        WaitFor([this] { return !ShownLobby().JoinBtn->IsInteractable(); });
        Say("joined");
        ChatInTheLobby("Brannoc is here");
        WaitFor([this] { return Game().Ui.HasTextContaining("Ada is here"); });
    } else {
        // Cassia finds the game among the open games and takes its open seat.
        Hear("ada", "chatted");
        Click("Multi-player");
        Click("Open games");
        WaitFor([this] {
            if (Game().Ui.HasTextContaining(kThreeDevicesGameName)) {
                return true;
            }
            Game().Click(Game().Shown<OpenGamesScene>().RefreshBtn);
            Await();
            return Game().Ui.HasTextContaining(kThreeDevicesGameName);
        });
        Click(kThreeDevicesGameName);
        Click(ShownLobby().JoinBtn);
        AgreeToTheRules();
        Say("joined");
    }

    // The game starts by itself once its seats are filled, and its turns arrive by push.
    EnterTheGame();
    if (!brannoc) {
        // The lobby's chat goes on in the game.
        SeeInTheGamesChat("Brannoc is here");
        ChatInTheGame("Cassia is here");
    } else {
        SeeInTheGamesChat("Cassia is here");
    }
    ExpectFog();
    const int first = Turn();
    DeployAndCommit();
    WaitForTheTurnAfter(first);
    Say("turn-1");
    Hear("ada", "restarted");
    const int second = Turn();
    EXPECT_EQ(second, first + 1);
    if (!brannoc) {
        // Cassia leaves the game without committing, and stays away.
        BackToMenu();
        Hear("ada", "won");
        return;
    }
    DeployAndCommit();
    WaitForTheTurnAfter(second);
    EXPECT_EQ(FindPlayer("Cassia").State, GamePlayerState::Booted);
    Click(_player->Screen().MenuBtn);
    Click(std::string(LiveMenu::kSurrenderItem));
    Click("Yes, I give up");
    WaitFor([this] { return _player->VM().Links.RequireUs().State == GamePlayerState::SurrenderAccepted; });
    Say("surrendered");
    Hear("ada", "won");
}

}  // namespace
}  // namespace quorvel
