/*
 * Sets up the games part of the server on its core: request handlers, channel permissions, the
 * work-ahead hook, the cache of decoded games, the built-in series, and last the timers and turn
 * pictures.
 */
#include "server/games/game_handlers.hpp"

#include "server/games/auto/auto_games.hpp"
#include "server/games/game_access.hpp"
#include "server/games/pictures/turn_pictures.hpp"
#include "server/games/play/turns_ahead.hpp"
#include "server/games/store/game_cache.hpp"
#include "server/games/timers/game_timers.hpp"
#include "server/net/server_core.hpp"

namespace quorvel::server {

void AddGameHandlers(ServerCore& core) {
    AddGameListHandlers(core.Handlers);
    AddLobbyHandlers(core.Handlers);
    AddPlayHandlers(core.Handlers);
    AddChatHandlers(core.Handlers);
    AddGameViewHandlers(core.Handlers);
    AddNudgeHandlers(core.Handlers);
    AllowGameChannels(core);
    // The closure shares ownership of one book, so successive calls work on the same TurnsAhead.
    core.WorkAhead = [book = std::make_shared<TurnsAhead>()] { return book->Make(); };
    core.DecodedGames = std::make_shared<GameCache>();
    if (core.Options.BuiltInAutoGames) {
        // All the series are defined in a single write transaction.
        core.Db.Write([&](Transaction& db) {
            for (const AutoGameSeries& series : BuiltInAutoGames(core.Options)) {
                DefineAutoGame(db, series);
            }
        });
    }
    StartGameTimers(core);
    TurnPictures::Start(core);
}

}  // namespace quorvel::server
