/*
 * Finds the open games on the scene stacks, either across the tabs or as the first on one stack.
 */
#include "client/shell/open_game_scene.hpp"

#include "client/ui/navigation/scene_controller.hpp"

namespace quorvel {

std::vector<std::shared_ptr<OpenGameScene>> OpenGameScene::All() {
    std::vector<std::shared_ptr<OpenGameScene>> all;
    for (const SceneController* controller : SceneControllers::All()) {
        std::ranges::move(controller->Stack().EntriesOf<OpenGameScene>(), std::back_inserter(all));
    }
    return all;
}

std::shared_ptr<OpenGameScene> OpenGameScene::FirstOn(const StackRef& stack) {
    const SceneStack* found = TryStackOf(stack);
    // A stack that cannot be found counts as one without games, so both give null.
    const auto games = found ? found->EntriesOf<OpenGameScene>() : std::vector<std::shared_ptr<OpenGameScene>>();
    return games.empty() ? nullptr : games.front();
}

}  // namespace quorvel
