#include "tests/server/games/game_fixture.hpp"

#include <fstream>

#include "shared/ai/bot_factory.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"

namespace quorvel::test {

GamesTest::GamesTest(int territories) {
    MapDetails grid = CreateGridMap({.Territories = territories, .ID = kMap});
    grid.FamilyForClient.emplace();
    Map = std::make_shared<const MapDetails>(grid);
    std::filesystem::create_directories(Data.Path() / "files" / "Maps");
    std::ofstream file(Data.Path() / "files" / "Maps" / fmt::format("{}.map", kMap), std::ios::binary);
    const Bytes packed = CompressionUtility::CompressBytes(SerializeBinaryHelper(grid));
    file.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
}

GameTemplate GamesTest::TemplateRules() {
    GameTemplate rules = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template();
    rules.MapID = kMap;
    rules.OverriddenBonuses.clear();
    rules.SinglePlayerLevelData.reset();
    rules.DistributionModeID = DistributionMode::FullDistribution;
    rules.CustomScenario = nullptr;
    rules.AutomaticTerritoryDistribution = true;
    rules.RankedGame = false;
    rules.FixSlots();
    return rules;
}

GameStartSettings GamesTest::Rules() {
    GameStartSettings settings = GameStartSettings::CreateFromTemplate(TemplateRules(), true);
    settings.Name = "Test game";
    return settings;
}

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
    zk.LinkSettings(std::make_shared<const GameSettings>(settings.Require()));
    zk.LinkMap(Map);
    return zk;
}

OrderList GamesTest::BotOrders(const Account& who, GameIDType game) {
    const GameZk zk = Details(who, game);
    const LatestGameInfo latest = Latest(who, game);
    const BotView view = BotFactory::CreateView(who.ID, zk, latest, nullptr);
    return BotFactory::MakerOf(Bot::Prod2_0)()->GetOrders(view);
}

}  // namespace quorvel::test
