/*
 * Puts games on a tab's stack, from a local game object or from a game's number, and connects the
 * lobby, the game lists and the dialog for unlocked templates. `GameRoot` gets its lobby through a
 * function installed here, so it does not have to create a `Lobby` itself.
 */
#include "client/platform/openers/games.hpp"

#include "app/wiring/wiring.hpp"
#include "client/live/game_root.hpp"
#include "client/platform/openers/maps.hpp"
#include "client/screens/games/lobby/lobby.hpp"
#include "client/screens/games/open_games/open_games_scene.hpp"
#include "client/screens/games/past_games/past_games_scene.hpp"
#include "client/screens/games/template_unlocked_dialog.hpp"
#include "client/screens/main_menu/main_menu_openers.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "client/ui/navigation/scene_stack.hpp"
#include "shared/model/settings/game_template_info.hpp"
#include "shared/protocol/games/game_message.hpp"

namespace quorvel::Wiring {

void WireGames() {
    // A game that was being prepared while its tab closed opens nowhere.
    Open::SinglePlayerGame.Fill([](StackRef stack, std::shared_ptr<ServerGameSP> game) {
        if (SceneStack* on = TryStackOf(stack)) {
            on->Push(GameRoot::Create(stack, std::move(game)));
        }
    });
    Open::MultiPlayerGame.Fill([](StackRef stack, GameIDType gameID, std::string debugText, bool isKelvArena) {
        // The same holds for a game known only by its number: without a stack, no `GameRoot` is
        // created.
        if (SceneStack* on = TryStackOf(stack)) {
            on->Push(GameRoot::Create(stack, gameID, debugText, false, isKelvArena));
        }
    });
    GameRoot::Installed().BuildLobby = [](GameRoot& root,
                                          std::optional<std::vector<GameMessage>> initialChat) -> LobbyScreen& {
        // `shared_from_this` needs a root that a shared pointer already holds, so this cannot run
        // from the root's constructor.
        return MakeScreen<Lobby>(root.Stack, std::static_pointer_cast<GameRoot>(root.shared_from_this()),
                                 std::move(initialChat));
    };
    Open::OpenGames.Fill(OpenGamesScene::Open);
    Open::PastGames.Fill(PastGamesScene::Open);
    Open::TemplatesUnlocked.Fill([](StackRef stack, std::vector<GameTemplateInfo> templates) {
        // Shown among the controller's own dialogs, not pushed on the stack as a scene.
        ShowDialog<TemplateUnlockedDialog>(ControllerOf(stack).PersistantDialogs(), stack, std::move(templates));
    });
}

}  // namespace quorvel::Wiring
