/*
 * Builds a debug page whose controls act straight on the running game. Build lays out the widgets
 * and then attaches a handler to each button: some call the panel host to open a screen, some
 * change the current player, and the clock buttons go through Advance to the session's Tick. The
 * slider's handler updates just its label; the speed itself is fetched from outside through
 * DebugSliderMultiplier, which reads the slider and so needs Build to have run. The three switches
 * get no handler here, as their state is read from the public toggles.
 */
#include "client/idle/tabs/debug/kelv_tab_body_debug.hpp"

#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_host.hpp"
#include "client/idle/tabs/powers/kelv_tab_body_iap.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"

namespace quorvel {

using namespace engine;

KelvTabBodyDebug::KelvTabBodyDebug(KelvPanelHost& root) : _root(root) {}

int KelvTabBodyDebug::SliderMultiplier(float value) {
    return SharedUtility::RoundF(value * value * value * 999999.0f + 1.0f);
}

int KelvTabBodyDebug::DebugSliderMultiplier() const {
    return SliderMultiplier(DebugTickSpeedSlider->Value());
}

void KelvTabBodyDebug::Build() {
    // Read once and kept, so the caption of the idle time button and the step it takes stay the
    // same figure, even if the player's limit changes while the page is up.
    _maxIdleTime = _root.SessionPlayer().Player().MaxIdleTime();
    // The speed label starts as "1", which is what SliderMultiplier gives for a slider at 0.
    Content(
        Scroll(Column(Section("Clock",
                              Row(Caption("Speed"), FractionSlider(DebugTickSpeedSlider, 0, 1, 0).Grow(),
                                  Line(DebugTickSpeedLabel, "1").Width(Theme::kFigureWidth).RightAligned())
                                  .Gap(Theme::kItemGap),
                              Wrap(SecondaryButton(Debug5m, "+5m").Small(), SecondaryButton(Debug30m, "+30m").Small(),
                                   SecondaryButton(Debug1d, "+1d").Small(),
                                   SecondaryButton(DebugAddIdleTime, "+" + SharedUtility::BootTimeShortFriendlyString(
                                                                               _maxIdleTime, true, false))
                                       .Small(),
                                   SecondaryButton(DebugIdleTimeDialog, "Idle time dialog").Small())
                                  .Gap(Theme::kItemGap),
                              SwitchRow(DebugPauseToggle, "Pause"), SwitchRow(DebugAutoPlayToggle, "Auto play"),
                              SwitchRow(ShowFindTerritoriesToggle, "Always show find territories")),
                      Section("Player", Wrap(SecondaryButton(GrantPowersBtn, "Grant powers").Small(),
                                             SecondaryButton(DebugAwardAPBtn, "Award 10000 AP").Small(),
                                             SecondaryButton(DebugResetAPBtn, "Reload player").Small(),
                                             SecondaryButton(DailyBonusBtn, "Daily bonus due").Small())
                                            .Gap(Theme::kItemGap)),
                      Section("Screens", Wrap(DangerButton(DebugWinBtn, "Win level").Small(),
                                              SecondaryButton(TestNag, "Sign-up nag").Small(),
                                              SecondaryButton(StartDraftLocatorBtn, "Start draft locator").Small(),
                                              SecondaryButton(AbortDraftLocatorBtn, "Stop draft indicator").Small(),
                                              SecondaryButton(EndBattleBtn, "Battle end").Small())
                                             .Gap(Theme::kItemGap)))
                   .Gap(Theme::kGroupGap)
                   .Padding(Theme::kItemGap)));
    // The label uses the same function as DebugSliderMultiplier, so the number shown is the one
    // the session gets.
    DebugTickSpeedSlider->ValueChanged.Add(
        *this, [this](float value) { DebugTickSpeedLabel->SetText(std::to_string(SliderMultiplier(value))); });
    DebugAddIdleTime->Clicked.Add(*this, [this] { Advance(_maxIdleTime.TotalSeconds()); });
    Debug5m->Clicked.Add(*this, [this] { Advance(300); });
    Debug30m->Clicked.Add(*this, [this] { Advance(1800); });
    Debug1d->Clicked.Add(*this, [this] { Advance(86400); });
    // Opens the dialog with invented figures and does not tick the session. The 1.3 lets the time
    // run past the player's limit, so both cases can be seen: with a limit of 10 hours, an r1 of
    // 0.5 gives 6.5 hours and one of 0.9 gives 11.7.
    DebugIdleTimeDialog->Clicked.Add(*this, [this] {
        const double r1 = RandomUtility::RandomPercentage();
        const double r2 = RandomUtility::RandomPercentage();
        const double r3 = RandomUtility::RandomPercentage();
        const double seconds = KelvPlayerVM::Current().MaxIdleTime().TotalSeconds() * static_cast<double>(1.3f) * r1;
        _root.OpenIdleTimeDialog(TimeSpan::FromSeconds(seconds), r2 * 5000000, r3 * 5000000);
    });
    DebugWinBtn->Clicked.Add(*this, [this] { _root.WinLevel(); });
    // Both counts rise together, so the amount already spent stays the same: 500 available of 2000
    // earned becomes 10500 of 12000. Nothing is saved here, whereas granting powers saves at once.
    DebugAwardAPBtn->Clicked.Add(*this, [] {
        KelvPlayer& player = KelvPlayerVM::Current();
        player.AvailableAP += 10000;
        player.TotalAPEarned += 10000;
    });
    DebugResetAPBtn->Clicked.Add(*this, [this] {
        KelvSessionPlayer& shown = _root.SessionPlayer();
        // Compares addresses, not contents: the session is moved to the reloaded player only if it
        // was playing the very object that the view model held. This has to be settled before
        // Reset, after which the view model no longer holds that object.
        const bool playsHeld = &shown.Player() == KelvPlayerVM::CurrentOrNull();
        KelvPlayerVM::Reset();
        // The level goes on with the player as the device holds it, without what was not stored yet.
        if (KelvPlayer* reloaded = KelvPlayerVM::CurrentOrNull(); playsHeld && reloaded) {
            shown.PostDeserialize(_root.Session(), *reloaded, shown.PlayerID);
        }
    });
    GrantPowersBtn->Clicked.Add(*this, [this] {
        KelvPlayer& player = KelvPlayerVM::Current();
        for (const KelvPowerType type : KelvPower::All()) {
            player.Powers[type] += 1;
        }
        KelvPlayerVM::Save("DebugMenu", false);
        // The page can be null, in which case there is nothing to refresh. The counts are raised
        // first so that a refreshed page shows the new ones.
        if (KelvTabBodyIAP* page = _root.IAPBody()) {
            page->Refresh();
        }
    });
    // Puts the last bonus years into the past, so that the time elapsed since then is long enough
    // for a new one.
    DailyBonusBtn->Clicked.Add(
        *this, [] { KelvPlayerVM::Current().LastDailyBonus = DateTime::Utc({.Year = 2020, .Month = 1, .Day = 1}); });
    TestNag->Clicked.Add(*this, [this] { _root.SignupNag(); });
    StartDraftLocatorBtn->Clicked.Add(*this, [this] { _root.StartDraftLocator(); });
    AbortDraftLocatorBtn->Clicked.Add(*this, [this] { _root.AbortDraftIndicator(); });
    EndBattleBtn->Clicked.Add(*this, [this] { _root.OpenBattleEndDialog(RandomUtility::RandomNumberBetween(1, 10)); });
}

// The whole span goes into a single Tick, so "+1d" is one call with 86400 seconds and not a run of
// small ones. The slider and the pause switch are not consulted here.
void KelvTabBodyDebug::Advance(double seconds) {
    _root.Session().Tick(seconds, false, false, TickType::Normal);
}

}  // namespace quorvel
