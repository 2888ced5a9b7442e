#include "client/idle/dialogs/coin_wheel/kelv_coin_wheel.hpp"

#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/kelv_tab_body.hpp"
#include "engine/scene/object.hpp"
#include "shared/idle/player/kelv_player.hpp"

namespace quorvel::KelvCoinWheel {

CoinWheelDialog::Session SessionOf(KelvSessionScene& scene) {
    return {.AddPowerAndSave = [level = engine::Handle<KelvSessionScene>(scene)](KelvPowerType power) {
        // The power belongs to the Idle player, so it is kept even when the level has closed meanwhile.
        KelvPlayer& player = KelvPlayerVM::Current();
        player.Powers[power] += 1;
        KelvPlayerVM::Save("CoinWheelPower", false);
        if (level && level->IAPBody) {
            level->IAPBody->Refresh();
        }
    }};
}

void Install() {
    KelvSessionScene::DialogHooks().CoinWheelOffered = [] { return !CoinWheelDialog::CanLaunch(false); };
    KelvSessionScene::DialogHooks().CoinWheel = [](KelvSessionScene& scene) -> engine::Object* {
        // The wheel lives on the stack's persistent layer, beside the level rather than inside it.
        CoinWheelDialog::CheckLaunch(scene.Stack(), SessionOf(scene), true, false);
        return nullptr;
    };
}

}  // namespace quorvel::KelvCoinWheel
