/*
 * Fills the hooks through which the Idle session opens its level statistics and explains a mine's
 * upgrade, and installs the scene pages and the powers. The upgrade hook keeps a handle to the
 * dialog it last opened in run state, so a second request finds that dialog and replaces it.
 */
#include "app/wiring/wiring.hpp"
#include "client/idle/dialogs/camps/kelv_camp_dialogs.hpp"
#include "client/idle/session/powers/kelv_use_power.hpp"
#include "client/idle/tabs/mines/kelv_tab_body_mines.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_host.hpp"
#include "client/idle/tabs/scene_pages/kelv_scene_pages.hpp"
#include "client/idle/tabs/session_bodies/kelv_scene_host.hpp"
#include "client/idle/tabs/session_bodies/kelv_session_bodies.hpp"
#include "engine/scene/handle.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/idle/assets/mine.hpp"

namespace quorvel::Wiring {
namespace {

/// One mine's upgrade is explained at a time, whichever row asked.
struct MineUpgradeDialog {
    engine::Handle<KelvMineOrCampUpgradeDialog> Open;
};

}  // namespace

void WireIdleCampsAndAdvancements() {
    KelvScenePages::Install();
    KelvSceneHost::OtherDialogs().LevelStats = [](KelvSessionScene& scene) {
        KelvSessionBodies::OpenLevelStats(scene);
    };
    KelvUsePower::Install();
    KelvTabBodyMines::OpenUpgradeInfo() = [](KelvPanelHost& host, KelvAssetMine& mine) {
        engine::Handle<KelvMineOrCampUpgradeDialog>& open = RunState<MineUpgradeDialog>().Open;
        // An empty handle means there is nothing to close, as on the first request of a run.
        if (open) {
            open->CloseDialog();
        }
        open = ShowDialog<KelvMineOrCampUpgradeDialog>(host.GenericContainer(), host.Stack(), host, &mine, false);
    };
}

}  // namespace quorvel::Wiring
