/*
 * Drives games on a test server through the same request messages a client sends, over a small
 * grid map written to disk first. A test builds invites, passes them to Create, and uses the
 * returned ID for every later call. Each reply goes through Require, so a refused request stops
 * the helper there instead of yielding an empty result.
 */
#include "tests/server/games/game_fixture.hpp"

#include "shared/ai/bot_factory.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "tests/support/game_server/grid_games.hpp"

namespace quorvel::test {

// The one Map object is both written to the server's files and later linked into Details, so the
// two sides cannot disagree about territories.
GamesTest::GamesTest(int territories) : Map(std::make_shared<const MapDetails>(GridMap(territories))) {
    WriteMap(Data.Path() / "files", *Map);
}

GameTemplate GamesTest::TemplateRules() {
    return GridTemplateRules();
}

GameStartSettings GamesTest::Rules() {
    return GridRules();
}

// The seat is named by the account ID as text, so ID 42 gives "42", in the same field that
// otherwise holds the AI or open-seat marker.
PlayerInvite GamesTest::InviteOf(const Account& account, TeamIDType team) {
    return {.InviteString = fmt::format("{}", account.ID), .Team = team};
}

PlayerInvite GamesTest::AI(TeamIDType team) {
    return {.InviteString = PlayerInvite::AIPlayer, .Team = team};
}

PlayerInvite GamesTest::Open(TeamIDType team) {
    return {.InviteString = PlayerInvite::OpenSeat, .Team = team};
}

GameIDType GamesTest::Create(const Account& host, const std::vector<PlayerInvite>& invites,
                             const GameStartSettings& settings) {
    auto reply = Client->Ask(Message::CreateGameAsync, host.Login(), invites, 0, settings);
    return reply.Require().GameID;
}

void GamesTest::Accept(const Account& who, GameIDType game) {
    // The empty optional means no colour is asked for.
    auto reply = Client->Ask(Message::AcceptGameAsync, who.Login(), game, std::optional<GameColor>(), false);
    reply.Require();
}

GameState GamesTest::StateOf(const Account& who, GameIDType game) {
    auto reply = Client->Ask(Message::GetGameDetailsAsync, who.Login(), game);
    return reply.Require().State;
}

LatestGameInfo GamesTest::Latest(const Account& who, GameIDType game) {
    auto reply = Client->Ask(Message::GetLatestGameInfoAuthenticatedAsync, who.Login(), game);
    return reply.Require();
}

GameZk GamesTest::Details(const Account& who, GameIDType game) {
    auto details = Client->Ask(Message::GetGameDetailsAsync, who.Login(), game);
    auto settings = Client->Ask(Message::GetGameSettingsAsync, game);
    GameZk zk = details.Require();
    // Settings come from a second request and must be linked here, as must the map.
    zk.LinkSettings(std::make_shared<const GameSettings>(settings.Require()));
    zk.LinkMap(Map);
    return zk;
}

OrderList GamesTest::BotOrders(const Account& who, GameIDType game) {
    // Two separate requests, so the game must not advance between them or the view would mix two
    // states.
    const GameZk zk = Details(who, game);
    const LatestGameInfo latest = Latest(who, game);
    const BotView view = BotFactory::CreateView(who.ID, zk, latest, nullptr);
    // The orders are only returned, not sent to the server.
    return BotFactory::MakerOf(Bot::Prod2_0)()->GetOrders(view);
}

}  // namespace quorvel::test
