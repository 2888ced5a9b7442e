/*
 * Builds a running multi-player game in memory, signs in as one of its players and answers the
 * client's requests for it from scripted replies, so that the live screen runs without a real
 * server. The constructor makes the game and its standing and registers the replies. `Open` then
 * pushes the screen with links made by hand, while `OpenThroughItsEntry` lets the client fetch
 * them itself. Both call `Answer` over and over until the screen has loaded.
 */
#include "tests/support/app/online_game.hpp"

#include "client/live/game_root.hpp"
#include "client/live/live_screen.hpp"
#include "client/platform/openers/games.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/map/map_constants.hpp"
#include "shared/protocol/games/game_details.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/maps/packaged_maps.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {
namespace {

// The seats differ on purpose: 7 has yet to commit, 8 has committed, 9 has surrendered and 10 is
// an AI. Tests may lean on these states, so a change here reaches them all.
GameZk MakeGame() {
    GameZk game = GameBuilder(*PackagedMap(MapConstants::SmallEarthMapID))
                      .Player(7)
                      .Player(8)
                      .Player(9)
                      .AI(10)
                      .Settings([](GameSettings& settings) {
                          settings.Name = "Friday night";
                          settings.InstantSurrender = false;
                          settings.DirectBootTime = TimeSpan::FromDays(2);
                      })
                      .TurnsPlayed(3);
    game.ID = OnlineGame::kGameID;
    const DateTime now = TimeZk::Now();
    game.ServerTime = now;
    for (auto it = game.Players.begin(); it != game.Players.end(); ++it) {
        // Seventy hours is 22 more than the two days of `DirectBootTime`. All times are counted
        // from the one `now`, so the gaps between them are exact.
        it.value().TurnSince = now - TimeSpan::FromHours(70);
    }
    const char* names[] = {"Ada", "Brannoc", "Cassia"};
    for (int id = 7; id <= 9; ++id) {
        GamePlayer& player = game.Players.at(PlayerIDType(id));
        player.GameID = game.ID;
        // Ids start at 7 and the names at 0, so player 8 gets `names[1]`, "Brannoc"; the levels
        // come out as 27, 28 and 29.
        player.Player->DisplayName = names[id - 7];
        player.Player->Level = 20 + id;
        player.Player->LastNudge = now - TimeSpan::FromDays(3);
        player.SpeedSamplesForBoot = {3600, 5400, 250000};
    }
    game.Players.at(PlayerIDType(8)).HasCommittedOrders = true;
    GamePlayer& cassia = game.Players.at(PlayerIDType(9));
    cassia.Surrendered = true;
    // Only player 8 has accepted the surrender; player 7, who is signed in, has not.
    cassia.PlayersAcceptedMySurrender.emplace(PlayerIDType(8), now - TimeSpan::FromHours(5));
    return game;
}

}  // namespace

OnlineGame::OnlineGame(ClientDriver& app) : App(app), Game(MakeGame()) {
    StandingBuilder standing(Game);
    Standing = standing;
    // The territories go round the players, so that each has some.
    const int owners[] = {7, 8, 9, 10, 0};
    int next = 0;
    for (auto it = Standing.Territories.begin(); it != Standing.Territories.end(); ++it) {
        it.value().OwnerPlayerID = PlayerIDType(owners[next++ % 5]);
    }
    // The sign-in is shared by the whole process, so the destructor signs out again for the tests
    // that follow.
    SignIn::DoSignIn(Player::Create(PlayerIDType(7), std::nullopt, "Ada"), EncodedAuth("ada@example.com", "s3cret"));

    // The replies read `Game` and `Standing` when they are asked for, so what a test changes in
    // them shows at the next request. They take any arguments and check none.
    Server.On(Message::GameRefreshAsync, [this](auto&&...) { return GameDetailsAndChat{.GameDetails = Game}; });
    Server.On(Message::GetLatestGameInfoAuthenticatedAsync, [this](auto&&...) {
        return LatestGameInfo{.LatestStanding = Standing, .TurnNumber = Game.NumberOfTurns};
    });
}

OnlineGame::~OnlineGame() {
    SignIn::DoSignOut();
}

Live& OnlineGame::Open() {
    Links = std::make_shared<GameLinks>(kGameID);
    Links->Settings = Game.SharedSettings();
    Links->Map = Game.SharedMap();
    // The seats' profiles come apart from the seats, once, and the links put them back into each new record.
    std::vector<GamePlayerPlayer> profiles;
    for (const GamePlayer& player : Values(Game.Players)) {
        if (player.Player) {
            profiles.push_back(*player.Player);
        }
    }
    Links->UpdateGameReference(Game, std::move(profiles));
    // As the links that the game's entry fetches would have told it.
    ServerTimeVM::GotServerTime(Game.ServerTime, Stopwatch());
    App.Push<Live>(LiveOptions{.Links = Links});
    // Loading may ask for one thing after another, so each check answers what has been asked by
    // then; a single answer beforehand could miss the later requests.
    App.Ui.WaitUntil([this] {
        Answer();
        return App.Showing<Live>() && App.Showing<Live>()->IsLoaded();
    });
    App.Settle();
    return Screen();
}

Live& OnlineGame::OpenThroughItsEntry() {
    // Registered before the game is opened, as opening it is what asks for the links. Seats
    // without a profile are left out of `PlayerReferences`.
    Server.On(Message::GetGameLinksAsync, [this](auto&&...) {
        GameLinksReturn links{
            .Chat = std::vector<GameMessage>{}, .GameDetails = Game, .Settings = Game.SharedSettings()};
        for (const GamePlayer& player : Values(Game.Players)) {
            if (player.Player) {
                links.PlayerReferences.push_back(*player.Player);
            }
        }
        return links;
    });
    Open::MultiPlayerGame(App.Stack(), kGameID, "test", false);
    App.Ui.WaitUntil([this] {
        Answer();
        return App.Showing<Live>() && App.Showing<Live>()->IsLoaded();
    });
    App.Settle();
    // The entry made its own links, so they are taken from it here, and `Links` is the set that
    // the screen uses whichever way it was opened.
    Links = App.Stack().EntriesOf<GameRoot>().front()->Links;
    return Screen();
}

Live& OnlineGame::Screen() const {
    return App.Shown<Live>();
}

LiveVM& OnlineGame::VM() const {
    // Needs an open live screen, so call `Open` or `OpenThroughItsEntry` first.
    return *Screen().VM();
}

void OnlineGame::Answer() {
    Server.AnswerAll();
}

}  // namespace quorvel::test
