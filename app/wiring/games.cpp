#include "client/platform/openers/games.hpp"

#include "app/wiring/wiring.hpp"
#include "client/live/game_root.hpp"
#include "client/ui/navigation/scene_stack.hpp"

namespace quorvel::Wiring {

void WireGames() {
    Open::SinglePlayerGame.Fill([](StackRef stack, std::shared_ptr<ServerGameSP> game) {
        StackOf(stack).Push(GameRoot::Create(stack, std::move(game)));
    });
    Open::MultiPlayerGame.Fill([](StackRef stack, GameIDType gameID, std::string debugText, bool isKelvArena) {
        StackOf(stack).Push(GameRoot::Create(stack, gameID, debugText, false, isKelvArena));
    });
}

}  // namespace quorvel::Wiring
