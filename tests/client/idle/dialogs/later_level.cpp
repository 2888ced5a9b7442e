#include "tests/client/idle/dialogs/later_level.hpp"

#include "client/idle/store/kelv_player_vm.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "engine/controls/button.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "tests/support/app/idle_opening.hpp"

namespace quorvel::test {

KelvSessionScene& IdleLevelOpener::OpenLevelOne(FakeServer* server) {
    if (server) {
        return OpenIdleLevelOne(*this, *server);
    }
    Click(Shown<MainMenuScene>().KelvBtn);
    Ui.WaitUntil([&] { return Showing<KelvSessionScene>() != nullptr; });
    Settle();
    return Shown<KelvSessionScene>();
}

KelvSessionScene& IdleLevelOpener::Show(const std::shared_ptr<KelvSession>& session) {
    StackOf({}).Push(std::make_shared<KelvSessionSceneInfo>(StackRef(), session, std::nullopt));
    Ui.WaitUntil([&] {
        const KelvSessionScene* shown = Showing<KelvSessionScene>();
        return shown && shown->Session == session;
    });
    Settle();
    return Shown<KelvSessionScene>();
}

KelvSessionScene& IdleLevelOpener::OpenLaterLevel(int levelID, FakeServer* server) {
    const KelvSessionScene& first = OpenLevelOne(server);
    const int home = first.SessionPlayer->TerritoriesOwned().begin()->GetValue();
    IdleLevelBuilder builder(first.Session->Map());
    builder.ID(levelID).Start(home);
    builder.ArmyCamp(home, "camp");
    Built = builder.Build();
    Show(Built.Start(KelvPlayerVM::Current()));
    Advance(500);
    return Shown<KelvSessionScene>();
}

}  // namespace quorvel::test
