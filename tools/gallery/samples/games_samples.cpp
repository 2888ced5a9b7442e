/*
 * Registers gallery samples of the multiplayer screens: open and past games, invite codes, the
 * lobby and unlocked templates. Each sample makes a Games fixture, which runs the app against a
 * scripted server, and then opens a screen. Where the screen asks the server for data, the sample
 * takes that pending request by its message, answers it with made-up data and settles so that the
 * answer is drawn. A request has to exist before Take can pick it up, so the screen is opened
 * first.
 */
#include <fmt/format.h>

#include "client/platform/openers/games.hpp"
#include "client/platform/openers/maps.hpp"
#include "client/screens/games/invite_codes/game_invite_code_scenes.hpp"
#include "client/screens/games/lobby/lobby.hpp"
#include "client/screens/games/open_games/open_games_scene.hpp"
#include "client/screens/games/past_games/past_games_scene.hpp"
#include "client/screens/main_menu/main_menu_openers.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/map/map_constants.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_template_info.hpp"
#include "shared/protocol/games/game_details.hpp"
#include "shared/protocol/games/game_lists.hpp"
#include "shared/protocol/games/game_message.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/maps/packaged_maps.hpp"
#include "tests/support/model/builders.hpp"
#include "tests/support/protocol/fake_server.hpp"
#include "tools/gallery/sample.hpp"

namespace quorvel::gallery {
namespace {

using test::Driver;
using test::TestApp;

// WaitingGame writes this ID as a bare 7 when it builds its players, so the two must match for the
// host to be one of them.
constexpr PlayerIDType kAda{7};
constexpr GameIDType kGame{3'100'200};

/// The whole game against a scripted server, with Ada signed in.
struct Games {
    TestApp& Game;
    test::FakeServer& Server;

    // The driver keeps the app and the server, and this struct holds only references to them, so a
    // Games local can end with its sample's function while the screen stays up.
    explicit Games(Driver& ui) : Game(ui.Keep<TestApp>(ui)), Server(ui.Keep<test::FakeServer>()) {
        // Registered before sign-in, so that a request for Ada's own games from then on has an
        // empty reply ready.
        Server.On(Message::GetMyGamesAsync, [](auto&&...) { return MyGamesReturn(); });
        Player ada = Player::Create(kAda, std::nullopt, "Ada");
        ada.Level = 23;
        SignIn::DoSignIn(ada, EncodedAuth("ada@example.com", "token"));
    }

    void Settle() { Game.Settle(); }
    StackRef Stack() { return Game.Stack(); }
};

// Everything varies with i, so a list gets mixed rows that are the same on each run. For i = 8 the
// game costs 50 coins with a prize of 500, has four players (2 + 8 % 3) and one open seat (1 + 8 %
// 2). Player IDs start at 100, clear of Ada's 7, and the game ID differs for each i.
GameInfo SampleGame(int i, bool realTime) {
    GameInfo game{.CoinEntryFee = i % 4 == 0 ? 50 : 0,
                  .CoinPrize = i % 4 == 0 ? 500 : 0,
                  .DirectBoot = realTime ? TimeSpan::FromMinutes(5) : TimeSpan::FromDays(3),
                  .GameID = GameIDType(3'000'000 + i),
                  .MapID = MapConstants::TutorialMapID,
                  .Name = fmt::format("{} #{}", realTime ? "Quick duel" : "Weekend world war", i),
                  .RealTimeGame = realTime,
                  .State = GameState::WaitingForPlayers};
    for (int p = 0; p < 2 + i % 3; ++p) {
        game.Players.push_back({.Name = fmt::format("Player {}", p + 1), .PlayerID = PlayerIDType(100 + p)});
    }
    game.OpenSeats.assign(1 + i % 2, TeamIDType(-1));
    return game;
}

const Sample kOpenGames("games/open-games", [](Driver& ui) {
    Games games(ui);
    Open::OpenGames(games.Stack());
    GetOpenGamesResult result{.BootPercentage = 6, .GamesSkippedDueToBootPrereq = 3};
    for (int i = 1; i <= 24; ++i) {
        result.Games.push_back(SampleGame(i, i % 3 == 0));
    }
    games.Server.Take(Message::GetOpenGamesAsync).Answer(result);
    games.Settle();
});

const Sample kOpenGamesFilters("games/open-games-filters", [](Driver& ui) {
    Games games(ui);
    Open::OpenGames(games.Stack());
    games.Server.Take(Message::GetOpenGamesAsync).Answer(GetOpenGamesResult{.Games = {SampleGame(1, false)}});
    games.Settle();
    games.Game.Click(games.Game.Shown<OpenGamesScene>().FilterBtn);
});

const Sample kOpenGamesEmpty("games/open-games-empty", [](Driver& ui) {
    Games games(ui);
    Open::OpenGames(games.Stack());
    games.Server.Take(Message::GetOpenGamesAsync).Answer(GetOpenGamesResult());
    games.Settle();
});

const Sample kPastGames("games/past-games", [](Driver& ui) {
    Games games(ui);
    Open::PastGames(games.Stack());
    MyGamesReturn page{.NumResults = 43};
    for (int i = 1; i <= PastGamesScene::kGamesPerPage; ++i) {
        // SampleGame leaves a game waiting for players, so the state and turn count are
        // overwritten here: game 6 is still being played, at turn 16. NumResults is set apart from
        // the page's length and must exceed kGamesPerPage for there to be further pages.
        GameInfo game = SampleGame(i, i % 2 == 0);
        game.State = i % 3 == 0 ? GameState::Playing : GameState::Finished;
        game.NumberOfTurns = 10 + i;
        page.Games.push_back(game);
    }
    games.Server.Take(Message::GetMyGamesAsync).Answer(page);
    games.Settle();
});

const Sample kInviteCode("games/invite-code", [](Driver& ui) {
    Games games(ui);
    games.Game.Push<GameInviteCodeScene>();
});

const Sample kInviteCodeWait("games/invite-code-wait", [](Driver& ui) {
    Games games(ui);
    games.Game.Push<GameInviteCodeScene>();
    games.Game.Fill(games.Game.Shown<GameInviteCodeScene>().CodeBox, "QX7-91");
    games.Game.Click("Join");
    // The answer is wrapped in an optional because a lookup by code can come back empty; here it
    // echoes the code that was typed.
    games.Server.Take(Message::GetGameByInviteCodeAsync).Answer(std::optional(GameInviteCode{.Code = "QX7-91"}));
    games.Settle();
});

/// A team game that Ada hosts: two teams, a player who has not joined, an open seat, one who declined.
GameLinksReturn WaitingGame() {
    // The packaged maps must be installed before one of them is looked up.
    test::InstallPackagedMaps();
    const auto map = test::PackagedMap(MapConstants::TutorialMapID);
    GameZk game = test::GameBuilder(*map).Player(7, 0).Player(21, 0).Player(22, 1).AI(23, 1).Player(24, 1);
    game.ID = kGame;
    game.State = GameState::WaitingForPlayers;
    game.ServerTime = TimeZk::UtcNow();
    game.OpenSeatExpirationDate = TimeZk::UtcNow() + TimeSpan::FromDays(3);
    // The two arrays run in parallel: names[i] belongs to player ids[i]. The blank name is that of
    // the AI, 23, which the loop leaves unnamed. Levels rise by seven with the index, so Ada gets
    // 10 and Dunstan, at index 4, gets 38.
    const char* names[] = {"Ada", "Brannoc", "Cressida", "", "Dunstan"};
    const int ids[] = {7, 21, 22, 23, 24};
    for (int index = 0; index < 5; ++index) {
        GamePlayer& player = game.Players.at(PlayerIDType(ids[index]));
        if (player.Player && names[index][0] != '\0') {
            player.Player->DisplayName = names[index];
            player.Player->Level = 10 + 7 * index;
        }
    }
    game.Players.at(PlayerIDType(21)).State = GamePlayerState::Invited;
    game.Players.at(PlayerIDType(24)).State = GamePlayerState::Declined;
    // With this seat team 0 has three places, level with the three entries of team 1.
    game.OpenSeats.push_back({.OpenSeatID = 1, .Team = TeamIDType(0)});
    auto settings = std::make_shared<GameSettings>();
    settings->Name = "Friday night on the tutorial map";
    settings->MapID = map->ID;
    settings->StartedBy = kAda;
    settings->PersonalMessage = "Teams of two, be nice in chat!";
    settings->DirectBootTime = TimeSpan::FromDays(2);
    settings->AutoBootTime = TimeSpan::FromDays(2);
    GameLinksReturn links{.GameDetails = game, .Settings = settings};
    // Runs after the naming loop so that the references carry display names and levels. An entry
    // without a Player is left out.
    for (const int id : ids) {
        if (const auto& player = game.Players.at(PlayerIDType(id)).Player) {
            links.PlayerReferences.push_back(*player);
        }
    }
    links.Chat = std::vector<GameMessage>{};
    return links;
}

Lobby& OpenLobby(Games& games) {
    Open::MultiPlayerGame(games.Stack(), kGame, "gallery", false);
    // The request may not go out at once, so this waits until the server has something pending
    // before taking it.
    games.Game.Ui.WaitUntil([&] { return !games.Server.Pending().empty(); });
    games.Server.Take(Message::GetGameLinksAsync).Answer(WaitingGame());
    games.Settle();
    return games.Game.Shown<Lobby>();
}

const Sample kLobby("games/lobby", [](Driver& ui) {
    Games games(ui);
    OpenLobby(games);
});

/// With another game waiting for Ada's turn, the lobby offers to go straight there.
const Sample kLobbyNextGame("games/lobby-next-game", [](Driver& ui) {
    Games games(ui);
    // Set before the lobby opens, so that it is there when the screen is first built. The ID is
    // kGame plus one, 3,100,201, which cannot be the game on show.
    ConfigurationVM::Settings().NextGameIDsOpt = std::vector{GameIDType(kGame.GetValue() + 1)};
    OpenLobby(games);
});

const Sample kLobbyPlayers("games/lobby-players", [](Driver& ui) {
    Games games(ui);
    Lobby& lobby = OpenLobby(games);
    // OpenLobby has already settled, so the table has its place in the layout before it is
    // scrolled to. The table must sit inside a ScrollView, as the pointer found is used directly.
    lobby.PlayersTable->GetInParents<engine::ScrollView>()->ScrollIntoView(*lobby.PlayersTable);
    games.Settle();
});

const Sample kLobbySettings("games/lobby-settings", [](Driver& ui) {
    Games games(ui);
    OpenLobby(games);
    games.Game.Click(games.Game.Shown<Lobby>().Tabs->Tab(Lobby::kSettingsTab));
});

const Sample kTemplatesUnlocked("games/templates-unlocked", [](Driver& ui) {
    Games games(ui);
    games.Settle();
    std::vector<GameTemplateInfo> unlocked;
    for (const char* name : {"Quick 1v1 on small maps", "Strategic 2v2", "Three-way brawl"}) {
        // The ID is worked out before push_back grows the list, so the three templates get 1, 2
        // and 3.
        unlocked.push_back({.ID = TemplateIDType(static_cast<int>(unlocked.size()) + 1),
                            .Name = name,
                            .MapID = MapConstants::TutorialMapID});
    }
    Open::TemplatesUnlocked(games.Stack(), unlocked);
    games.Settle();
});

}  // namespace
}  // namespace quorvel::gallery
