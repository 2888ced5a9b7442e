#pragma once

#include <vector>

#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/settings/player_invite.hpp"
#include "shared/protocol/games/latest_game_info.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/support/game_server/grid_games.hpp"

namespace quorvel::test {

/// A server whose files hold a small grid map, and what a test needs to make games on it and play them.
class GamesTest : public ServerTest {
protected:
    static constexpr MapIDType kMap = kGridMap;

    /// The map is a grid of this many territories.
    explicit GamesTest(int territories = 24);

    /// The default template moved to the grid map, its territories dealt out.
    /// The default rules on the test map, its territories dealt out, unranked: as a template, and as the settings
    /// of a game.
    static GameTemplate TemplateRules();
    static GameStartSettings Rules();

    static PlayerInvite InviteOf(const Account& account, TeamIDType team = NoTeam);
    static PlayerInvite AI(TeamIDType team = NoTeam);
    static PlayerInvite Open(TeamIDType team = NoTeam);

    /// Fails the test unless the game is made.
    GameIDType Create(const Account& host, const std::vector<PlayerInvite>& invites,
                      const GameStartSettings& settings = Rules());
    void Accept(const Account& who, GameIDType game);

    GameState StateOf(const Account& who, GameIDType game);
    LatestGameInfo Latest(const Account& who, GameIDType game);
    /// The game as `who` sees it, linked to its settings and map, as a client would have it.
    GameZk Details(const Account& who, GameIDType game);
    /// What a bot would order for the seat, from what the seat may see.
    OrderList BotOrders(const Account& who, GameIDType game);

    std::shared_ptr<const MapDetails> Map;
};

/// Fails the test unless the reply is the error.
#define EXPECT_SERVER_ERROR(reply, error)                       \
    do {                                                        \
        const auto& replied = (reply);                          \
        ASSERT_TRUE(replied.Error) << "It succeeded";           \
        EXPECT_EQ(replied.Error->ErrorType, ErrorTypes::error); \
    } while (false)

}  // namespace quorvel::test
