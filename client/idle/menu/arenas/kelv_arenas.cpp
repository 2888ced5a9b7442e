#include "client/idle/menu/arenas/kelv_arenas.hpp"

#include "client/idle/menu/arenas/kelv_arena_dialog.hpp"
#include "client/idle/menu/arenas/kelv_arena_manager.hpp"
#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/live/game_root.hpp"
#include "client/platform/application/app_state.hpp"
#include "engine/scene/object.hpp"

namespace quorvel::KelvArenas {

void Install() {
    KelvSessionScene::Dialogs& hooks = KelvSessionScene::DialogHooks();
    hooks.Arena = [](KelvSessionScene& scene, const KelvArena& arena) -> engine::Object* {
        return &ShowDialog<KelvArenaDialog>(scene.GenericContainer(), scene.Stack(), scene, arena).Owner();
    };
    hooks.ArenaInit = [](KelvSessionScene& scene) { KelvArenaManager::Init(scene); };
    hooks.ArenaTick = [](KelvSessionScene& scene) {
        // Over the map and the tabs but under the dialogs, and not among them, so that the banner never covers a
        // dialog nor counts as one that is showing.
        engine::Object& below = scene.GenericContainerLow ? *scene.GenericContainerLow : scene.Owner();
        KelvArenaManager::Tick(scene.Stack(), "KelvSessionScene", below, &scene);
    };
    KelvMainMenu::ArenaTickHook() = [](KelvMainMenu& menu) {
        KelvArenaManager::Tick(menu.Stack(), "KelvMainMenu", *menu.ArenaBannerRoom, nullptr);
    };
    GameRoot::Installed().KelvArenaClosed = [](const GameLinks& links) { KelvArenaManager::GameClosed(links); };
    GameRoot::Installed().KelvArenaGameID = [] { return KelvArenaManager::GameID(); };
    App().SignInChanged.Add([](bool) { KelvArenaManager::SignInChanged(); });
}

}  // namespace quorvel::KelvArenas
