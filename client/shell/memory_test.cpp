#include "client/shell/memory_test.hpp"

#include <algorithm>

#include "client/platform/application/debug_switches.hpp"
#include "client/shell/links/scene_openers.hpp"
#include "client/shell/open_game_scene.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"

namespace quorvel::MemoryTest {
namespace {

/// The ended game that the next one was started after. It stays on its tab until the next has loaded, which may
/// take longer than a second.
struct Replaced {
    std::weak_ptr<OpenGameScene> Game;
};

}  // namespace

void PlayOpenGame(bool memoryTest) {
    if (!memoryTest && !DebugWords::Has("aap")) {
        return;
    }
    const auto games = OpenGameScene::All();
    const auto isWaiting = [](const SceneController* controller) {
        return WaitDialogVM::IsActive(controller->Stack());
    };
    if (games.empty() || std::ranges::any_of(SceneControllers::All(), isWaiting) ||
        ControllerOf(games.front()->Stack).ActiveAlertOpt) {
        return;
    }
    const auto& game = games.front();
    game->RunAutopilotAndCommit();
    auto& replaced = RunState<Replaced>().Game;
    if (memoryTest && game->HasFinished() && replaced.lock() != game) {
        replaced = game;
        SendrakSceneController::StartGCTest(SceneControllers::Last().Stack());
    }
}

}  // namespace quorvel::MemoryTest
