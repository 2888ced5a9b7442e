/*
 * Installs the Idle dialogs and fills two hooks by hand: the daily bonus uses a power through the
 * session screen's host, and the host in turn opens the modifier breakdown.
 */
#include "app/wiring/wiring.hpp"
#include "client/idle/dialogs/ad_watch/kelv_ad_watch_dialog.hpp"
#include "client/idle/dialogs/coin_wheel/kelv_coin_wheel.hpp"
#include "client/idle/dialogs/counters/kelv_counter_dialogs.hpp"
#include "client/idle/dialogs/daily_bonus/kelv_daily_bonus_dialog.hpp"
#include "client/idle/dialogs/locations/kelv_location_lists.hpp"
#include "client/idle/dialogs/mortar/kelv_mortar_dialogs.hpp"
#include "client/idle/tabs/session_bodies/kelv_scene_host.hpp"

namespace quorvel::Wiring {

void WireIdleDialogs() {
    MortarDialog::Install();
    KelvDailyBonusDialog::Install();
    KelvDailyBonusDialog::UsePowerHook() = [](KelvSessionScene& scene, KelvPowerType power,
                                              std::function<void()> used) {
        // The host is built for this one call and gone after it; `used` is moved on, since the
        // hook has no further need of it.
        KelvSceneHost(scene).UsePower(1, power, std::move(used));
    };
    KelvLocationLists::Install();
    KelvAdWatchDialog::Install();
    KelvCounterDialogs::Install();
    KelvSceneHost::OtherDialogs().ModifierBreakdown = [](KelvSessionScene& scene) {
        ModifierBreakdownDialog::Open(scene);
    };
    KelvCoinWheel::Install();
}

}  // namespace quorvel::Wiring
