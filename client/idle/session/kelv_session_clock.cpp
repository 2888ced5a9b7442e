/*
 * Advances the level on screen step by step and does what hangs on that: catching up time away,
 * restoring after a clock change, saving, and periodic checks. Tick takes one of three paths, for
 * a battle, a multiplayer level or a single-player level, then refreshes the bodies and reports a
 * long absence. Only the single-player path measures from LastTick, so a later step there makes up
 * for skipped ones. A step's result says whether to go on; StepOrStop passes it along and turns an
 * exception into an orderly end of the level.
 */
#include <algorithm>
#include <numeric>

#include "client/idle/map/kelv_map_view.hpp"
#include "client/idle/notifications/local_notification_scheduler.hpp"
#include "client/idle/session/idle_time_dialog.hpp"
#include "client/idle/session/kelv_red_numbers.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/kelv_session_scene_parts.hpp"
#include "client/idle/session/kelv_victory_dialog.hpp"
#include "client/idle/startup/kelv_main.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/kelv_tab_body.hpp"
#include "client/idle/utility/kelv_utility.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/platform/account/client_side_achievement_vm.hpp"
#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/application/app_state.hpp"
#include "client/platform/application/debug_switches.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/scheduling/routines.hpp"
#include "client/ui/animation/easing.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/idle/autoplay/kelv_auto_play.hpp"
#include "shared/idle/levels/kelv_challenge_level.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/sync/kelv_persistence.hpp"
#include "shared/idle/sync/kelv_revision_tracker.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/achievements/achievement_enum.hpp"
#include "shared/protocol/idle/kelv_battle.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel {
namespace {

using namespace engine;

constexpr auto kSessionClockArea = "KelvSessionScene";
/// Longer than this away, the catch-up is reported in the "while you were away" dialog.
constexpr double kReportAbsenceSeconds = 5 * 60;
/// An untouched device stops advancing the session; the time is caught up when the player is back.
constexpr double kIdleDeviceSeconds = 10 * 60;
/// Untouched for this long, a single-player level steps once a second.
constexpr double kRestAfterSeconds = 3;
constexpr int kRestingTickSeconds = 1;
constexpr auto kSignupNagKey = "KelvSignupNag";
/// The AP earned signed out past which the player is given an account silently.
constexpr double kSilentSignupAP = 300;

template <class... Args>
void Log(fmt::format_string<Args...> format, Args&&... args) {
    Logging::Log(kSessionClockArea, fmt::format(format, std::forward<Args>(args)...));
}

template <class Key>
double Sum(const Dictionary<Key, double>& values) {
    double sum = 0;
    for (const double value : Values(values)) {
        sum += value;
    }
    return sum;
}

// Armies chooses which rate is measured: armies per second when true, money per second when false.
struct RateAchievement {
    bool Armies;
    double AtLeast;
    AchievementEnum Achievement;
};

// Each row is tested on its own, so 12,000 armies per second reaches both the 1,000 and the 10,000
// row.
constexpr std::array<RateAchievement, 6> kRateAchievements = {{
    {true, 1000, AchievementEnum::KelvArmiesPerSec1K},
    {true, 10000, AchievementEnum::KelvArmiesPerSec10K},
    {true, 100000, AchievementEnum::KelvArmiesPerSec100K},
    {false, 1000000, AchievementEnum::KelvMoneyPerSec1M},
    {false, 10000000, AchievementEnum::KelvMoneyPerSec10M},
    {false, 25000000, AchievementEnum::KelvMoneyPerSec25M},
}};

}  // namespace

double KelvSessionScene::ConfiguredTickLength(bool multiPlayer) {
    if (const std::optional<std::string> speed = DebugWords::After("TickSpeed_")) {
        return SharedUtility::TryParseDouble(*speed).value_or(0.1);
    }
    return multiPlayer ? 0.02 : 0.1;
}

// Resting costs the player nothing, as a single-player step covers the time since LastTick.
// Battles and multiplayer keep their pace, and a step already longer than one second is not
// shortened.
WaitFor KelvSessionScene::NextTick() const {
    const bool resting = _restsBetweenSeconds && !IsBattle() && !Session->IsMultiPlayer() &&
                         App().IdleFor().TotalSeconds() >= kRestAfterSeconds && _tickLength <= kRestingTickSeconds;
    return resting ? WaitFor::AboutOnTheSecond(kRestingTickSeconds) : WaitFor(_tickLength);
}

// False ends the ticking: it comes back when ticking was stopped or a challenge has been decided.
// A step that is merely skipped, by a pause or a missing player, returns true so that the next one
// is tried.
bool KelvSessionScene::Tick() {
    Impl& impl = *_impl;
    if (impl.StopTicking) {
        return false;
    }
    if (impl.PauseTicking) {
        return true;
    }
    if (!KelvPlayerVM::Exists()) {
        Log("Skipping tick since no KelvPlayer exists");
        return true;
    }
    CheckMaliciousTimeManipulation();
    std::optional<std::pair<TimeSpan, std::pair<double, double>>> reportAbsence;
    if (IsBattle()) {
        const DateTime now = ServerTimeVM::Now();
        if (BattleOpt->Active(now) && BattlePlayer && BattlePlayer->Active()) {
            // The length comes from the time since the battle's start and the session's age
            // without its warps. If it is not above zero, a small step of 0.01 keeps the session
            // moving.
            const double seconds =
                BattleOpt->TickSpeed((now - *BattleOpt->StartDate).TotalSeconds(), Session->Age - Session->TotalWarp);
            if (seconds > 0) {
                Session->Tick(seconds, true);
            } else {
                Session->Tick(0.01);
            }
        }
        CheckAutoPlay();
        UpdateAfterTick("TickBattle");
        // Copied after the step, so that the battle player holds the land and rate just reached;
        // this is done even when the battle is not active.
        if (BattlePlayer) {
            BattlePlayer->TerritoriesOwned = SessionPlayer->TerritoriesOwned();
            BattlePlayer->ArmiesPerSec = SessionPlayer->Stats.ArmiesPerSecond;
        }
        if (BattleTickOpt) {
            BattleTickOpt();
        }
    } else if (Session->IsMultiPlayer()) {
        if (_isPaused) {
            return true;
        }
        // The length follows from the number of steps made, not from the clock, so a pause is not
        // caught up afterwards.
        Session->Tick(KelvChallengeLevel::TickSpeed(impl.MpTickCount), true);
        ++impl.MpTickCount;
        // ChallengeEnded gives false once the challenge is decided; Tick then ends here, before
        // the update and the refresh below.
        if (Session->ChallengeLevelID && !ChallengeEnded()) {
            return false;
        }
        UpdateAfterTick("TickMP");
    } else {
        if (DebugBodyOpt && DebugBodyOpt->DebugPaused()) {
            return true;
        }
        // LastTick stays as it is, so the first step after a touch covers the whole gap, up to the
        // idle limit.
        if (App().IdleFor().TotalSeconds() > kIdleDeviceSeconds) {
            return true;
        }
        // Level 0 is raised to 1 on levels that have supercamp data, and the change is marked
        // dirty so that it gets saved.
        if (SessionPlayer->SupercampLevel == 0 && Session->Level().SupercampData) {
            Log("Enabling super camp");
            SessionPlayer->SupercampLevel = 1;
            MarkDirty("EnableSuperCamp");
        }
        double multiplier = 1;
        if (DebugBodyOpt && DebugBodyOpt->DebugTickSpeed() != 0) {
            multiplier = DebugSliderMultiplier(DebugBodyOpt->DebugTickSpeed());
        }
        const ServerTime now = ServerTimeVM::UtcNowST();
        TimeSpan elapsed = now.Date() - Session->LastTick.Date();
        const TimeSpan maxIdle = SessionPlayer->Player().MaxIdleTime();
        // Capped before anything uses it: 10 hours away under an 8-hour limit step the level by 8
        // hours, and the dialog reports 8. A negative value passes through to the branch below.
        elapsed = std::min(elapsed, maxIdle);
        if (elapsed.TotalSeconds() > kReportAbsenceSeconds) {
            Log("sinceLastTick={}m  now={} LastTick={}", elapsed.TotalMinutes(), now.Serialize(),
                Session->LastTick.Serialize());
            // The totals must be taken before the step, because the report subtracts them from the
            // totals after it: 1,000 before and 1,600 after give 600.
            reportAbsence = {elapsed, {Sum(SessionPlayer->MoneySources), Sum(SessionPlayer->ArmySources)}};
            impl.CatchingUpAbsence = true;
        }
        // Restarts the stopwatch on every step that gets here, so it measures the real time since
        // the last one, whatever the clock says. A step skipped above leaves it running.
        const TimeSpan sinceTick = std::exchange(impl.SinceTick, Stopwatch()).Elapsed();
        if (elapsed.TotalSeconds() < 0) {
            // The clock was set back. The level goes on by the time that really passed, and its last tick stays
            // ahead of the clock, so that setting the clock forward again earns nothing twice. Said once.
            if (!std::exchange(impl.ClockBehind, true)) {
                Log("Negative tick {}s utcNow={} lastTick={}", elapsed.TotalSeconds(), now.Serialize(),
                    Session->LastTick.Serialize());
                // A clock 30 minutes behind starts a restore without a message, one 70 minutes
                // behind adds the message, and less than a minute starts none.
                if (elapsed.TotalMinutes() <= -1) {
                    NegativeTimeRestore(elapsed.TotalMinutes() < -65);
                }
            }
            // Say LastTick is 10 minutes ahead and 0.1 seconds really passed: the level steps by
            // 0.1 seconds and LastTick moves on by as much, still ahead. It is copied before the
            // step and written back after, whatever the step does to it. The debug multiplier
            // speeds up the level but not LastTick.
            const double seconds = std::min(sinceTick, maxIdle).TotalSeconds();
            const ServerTime ahead = Session->LastTick;
            Session->Tick(multiplier * seconds);
            Session->LastTick = ServerTime(ahead.IsServerTime(), ahead.Date() + TimeSpan::FromSeconds(seconds));
        } else {
            // Lets the next setback be logged and restored in its turn.
            impl.ClockBehind = false;
            if (elapsed.TotalSeconds() > 0) {
                Session->Tick(multiplier * elapsed.TotalSeconds());
            }
        }
        CheckAutoPlay();
        UpdateAfterTick("TickSP");
        SessionPlayer->Checkin();
    }
    KelvSessionSceneSteps::CheckStartDraftLocator(*this);
    KelvSessionSceneSteps::RefreshBodies(*this);
    BattleIndicatorTick();
    if (const auto& arenas = DialogHooks().ArenaTick) {
        arenas(*this);
    }
    // Comes last, when the totals include the step and the bodies are up to date; in the pair,
    // money is first and armies second.
    if (reportAbsence) {
        LocalNotificationScheduler::Refresh();
        const auto& [elapsed, before] = *reportAbsence;
        OpenIdleTimeDialog(elapsed, Sum(SessionPlayer->MoneySources) - before.first,
                           Sum(SessionPlayer->ArmySources) - before.second);
    }
    return true;
}

// Runs a step given as a member pointer and guards it. After one failure no step passed through
// here runs again, since StepFailed is tested first.
bool KelvSessionScene::StepOrStop(bool (KelvSessionScene::*step)()) {
    if (_impl->StepFailed) {
        return false;
    }
    try {
        return (this->*step)();
    } catch (const std::exception& error) {
        // A step that fails once fails again from the same state: the level cannot go on, but the game does.
        _impl->StepFailed = true;
        StopTicking();
        Log("A tick failed, stopping the level: {}", SharedUtility::FormatException(error));
        ErrorHandlerVM::ReportError({.ErrorMsg = "KelvTickFailed: " + std::string(error.what()),
                                     .ExtraReport = Session->ToString(),
                                     .Marker1 = ErrorHandlerVM::Marker1()});
        // Setting aside needs the index, so it goes before the reset; with the index gone,
        // AppPausedOrExited no longer calls SaveIfDirty for this level.
        if (PersistInIndex && !ReadOnly()) {
            KelvLocalStoragePersistence::SetAside(*PersistInIndex, KelvDamagedFiles::Kind::FailedLevel, error.what());
            // Nothing of the failed state is stored or sent as the screen closes.
            PersistInIndex.reset();
        }
        AlertVM::DoPopup(Stack(),
                         "This level ran into a problem and could not go on, so it was set aside. Your other levels "
                         "and your progress are as you left them.");
        if (const auto& pop = KelvUtility::GetScenes().PopToMainMenu) {
            pop(Stack());
        }
        return false;
    }
}

// Returns true while both sides still hold land, and false once one side has none, after showing
// the outcome. Our own loss is tested first, so if nobody holds land it counts as lost.
bool KelvSessionScene::ChallengeEnded() {
    const bool weLost = SessionPlayer->TerritoriesOwned().empty();
    // Stays true when there are no other players, which counts as a win as long as we hold land.
    bool othersLost = true;
    for (const auto& [id, player] : Session->Players) {
        othersLost = othersLost && (id == KelvSession::LocalPlayerID || player->TerritoriesOwned().empty());
    }
    if (!weLost && !othersLost) {
        return true;
    }
    PauseResumeBtn->Owner().SetActive(false);
    if (weLost) {
        AlertVM::DoPopup(Stack(), "Sorry, you lost.  Upgrade your advancements/artifacts and try again!", 20);
    } else if (KelvPlayerVM::DefeatedChallengeLevel(*Session->ChallengeLevelID)) {
        AlertVM::DoPopup(Stack(), "Congratulations, you won!  You have earned 100 AP!", 20);
    } else {
        AlertVM::DoPopup(Stack(), "Congratulations, you won!", 20);
    }
    return false;
}

namespace {

constexpr auto kClockMessage =
    "Please check your device's system time to ensure it's accurate.  Quorvel Idle depends on having an accurate "
    "clock, so avoid changing your clock while playing.";

/// Notes a restore in the lasting player's log, which the server gets with its next copy.
void RecordRestore(const std::string& what, const std::string& source) {
    if (KelvPlayer* player = KelvPlayerVM::CurrentOrNull()) {
        player->RecordLog(what + " " + ServerTimeVM::TimeManipulationDebugInfo());
        KelvPlayerVM::Save(source, false);
    }
}

// No earlier time counts as not recent. The difference is taken without its sign, so once the
// clock is set back by two minutes a new attempt is allowed.
bool WithinAMinute(const std::optional<DateTime>& last, DateTime now) {
    return last && std::abs((now - *last).TotalMinutes()) < 1;
}

}  // namespace

// A hook, if set, takes over entirely. Otherwise only the retrieved session with this screen's ID
// is put in place, and not in a battle or a read-only view.
void KelvSessionScene::PostRetrieve(const KelvMain::SessionMap& sessions) {
    if (const auto& hook = DialogHooks().PostRetrieve) {
        hook(*this, sessions);
        return;
    }
    for (const auto& [id, session] : sessions) {
        if (session && id == Session->ID && !IsBattle() && !ReadOnly()) {
            ResetToSession(session);
        }
    }
}

void KelvSessionScene::StopTicking() {
    _impl->StopTicking = true;
}

// Unlike StopTicking this can be undone, and it holds back Interval20Sec too.
void KelvSessionScene::SetPauseTicking(bool paused) {
    _impl->PauseTicking = paused;
}

bool KelvSessionScene::DisplayedVictoryDialog() const {
    return _impl->DisplayedVictoryDialog;
}

// Tick calls this on each step that gets past its first checks, so the last start is remembered
// and a new retrieval waits a minute. A session without an index is left alone.
void KelvSessionScene::CheckMaliciousTimeManipulation() {
    if (!ServerTimeVM::MaliciousTimeManipulation() || !PersistInIndex) {
        return;
    }
    const DateTime now = TimeZk::Now();
    if (WithinAMinute(_impl->LastStartedMTM, now)) {
        return;
    }
    _impl->LastStartedMTM = now;
    Log("Detected MaliciousTimeManipulation");
    KelvMain::KelvRetrieve(
        Stack(),
        [] {
            // The time flag is not reset here, unlike in the other two outcomes, so a later tick
            // tries again once the minute is over.
            Log("Failed to retrieve sessions after MTM");
            RecordRestore("MTM-FailedRetrieve", "MTM");
        },
        [] {
            ServerTimeVM::ResetMaliciousTimeManipulation();
            Log("No sessions retrieved after MTM");
            RecordRestore("MTM-NoSessions", "MTM");
        },
        Bind([this](const KelvMain::SessionMap& sessions) {
            ServerTimeVM::ResetMaliciousTimeManipulation();
            PostRetrieve(sessions);
            RecordRestore("MTM-Restored", "MTM");
        }));
    AlertVM::DoPopup(Stack(), kClockMessage, 20);
}

// Asks for the stored sessions after the clock was found behind LastTick, with a minute between
// attempts by TimeZk's clock; popMessage adds the advice about the device's time.
void KelvSessionScene::NegativeTimeRestore(bool popMessage) {
    const DateTime now = TimeZk::Now();
    if (WithinAMinute(_impl->LastDidNegativeTimeRestore, now)) {
        return;
    }
    _impl->LastDidNegativeTimeRestore = now;
    Log("Detected negative time, doing NTR.  popMessage={}", popMessage ? "True" : "False");
    KelvMain::KelvRetrieve(
        Stack(),
        [] {
            Log("Failed to retrieve sessions after NTR");
            RecordRestore("NTR-FailedRetrieve", "NTR");
        },
        [] {
            Log("No sessions retrieved after NTR");
            RecordRestore("NTR-NoSessions", "NTR");
        },
        Bind([this](const KelvMain::SessionMap& sessions) {
            const ServerTime now = ServerTimeVM::UtcNowST();
            for (const auto& [id, session] : sessions) {
                // Must come before PostRetrieve, which may put one of these sessions in use. One
                // that is 90 seconds ahead of the clock is set to now, or its steps would find
                // negative time again; 4 seconds ahead is left.
                const TimeSpan since = session->LastTick.Date() - now.Date();
                if (since.TotalSeconds() > 10) {
                    Log("After NTR, Session {} has a sinceLastTick of {}s, resetting it", id.ToString(),
                        since.TotalSeconds());
                    session->LastTick = now;
                }
            }
            PostRetrieve(sessions);
            RecordRestore("NTR-Restored", "NTR");
        }));
    if (popMessage) {
        AlertVM::DoPopup(Stack(), kClockMessage, 20);
    }
}

void KelvSessionScene::CheckSignupNag() {
    if (SignIn::IsSignedInFull() || !KelvPlayerVM::Exists() || IsBattle()) {
        return;
    }
    const KelvPlayer& player = KelvPlayerVM::Current();
    // Both are needed: at least 50 AP earned and a session at least 20 hours old.
    if (player.TotalAPEarned < 50 || Session->Age < 20 * 3600) {
        return;
    }
    // An active child means that something is already open before the player, so the reminder
    // waits for a later check.
    for (const Object* child : GenericContainer().Children()) {
        if (child->IsActiveSelf()) {
            return;
        }
    }
    const LocalStorageVM::Bucket bucket = LocalStorageVM::PlayerSpecificBucket();
    const DateTime now = TimeZk::Now();
    // Less than a day since the last reminder means no new one; with nothing stored, it is shown
    // straight away.
    if (const std::optional<std::int64_t> last = bucket->Get<std::int64_t>(kSignupNagKey)) {
        if ((now - SharedUtility::DateFromMillisecondsSinceEpoch(*last, true)).TotalDays() < 1) {
            return;
        }
    }
    bucket->SetValue(kSignupNagKey, SharedUtility::MillisecondsSinceEpoch(now));
    SignupNag();
    // Progress worth this much is kept on the server from now on, under an account made without asking.
    if (!SignIn::IsSignedIn() && player.TotalAPEarned >= kSilentSignupAP) {
        Log("Doing silent signup since TotalAPEarned is {}", player.TotalAPEarned);
        SignInUtility::CheckSilentSignup(Stack(), [] { Log("Silent signup complete"); });
    }
}

// Acts only on debug settings. The zoom switch works without auto-play; the rest needs it turned
// on.
void KelvSessionScene::CheckAutoPlay() {
    if (MapRender && DebugWords::Has("DisableZoomModifier")) {
        MapRender->VM().DisableZoomModifier = true;
    }
    if (!DebugBodyOpt || !DebugBodyOpt->DebugAutoPlay()) {
        return;
    }
    Log("Session: {}", Session->ToString());
    KelvAutoPlay::AutoPlay(*SessionPlayer, {.LogOpt = [](const std::string& message) { Log("AutoPlay: {}", message); },
                                            .AllowConquering = !DebugWords::Has("NoConquer")});
    if (const std::optional<std::string> fake = DebugWords::After("FakeConquer_")) {
        KelvAutoPlay::FakeConquer(*SessionPlayer, SharedUtility::ParseIntOr(*fake, 1));
    }
}

// True from the moment Tick finds a long absence until its dialog is closed: the flag covers the
// stretch before the dialog exists, the dialog's own state the rest.
bool KelvSessionScene::TellsOfTimeAway() const {
    return _impl->CatchingUpAbsence || (_impl->IdleTimeDialogOpt && (_impl->IdleTimeDialogOpt->IsOpenOrOpening() ||
                                                                     _impl->IdleTimeDialogOpt->IsWaitingItsTurn()));
}

void KelvSessionScene::OpenIdleTimeDialog(TimeSpan elapsed, double moneyGained, double armiesGained) {
    _impl->CatchingUpAbsence = false;
    if (_impl->IdleTimeDialogOpt) {
        _impl->IdleTimeDialogOpt->CloseDialog();
    }
    // What the time away brought is told first, over a victory that it won, and the windows that open by themselves
    // after it wait their turn behind it; one that opened by itself before it, such as a gift's or a battle's end,
    // is not covered by it, and it waits its turn.
    const bool overItsVictory = _impl->VictoryDialog && _impl->VictoryDialog->IsOpenOrOpening();
    IdleTimeDialog& dialog =
        overItsVictory ? ShowDialog<IdleTimeDialog>(GenericContainer(), Stack(), elapsed,
                                                    SessionPlayer->Player().MaxIdleTime(), moneyGained, armiesGained)
                       : ShowInTurn<IdleTimeDialog>(GenericContainer(), Stack(), elapsed,
                                                    SessionPlayer->Player().MaxIdleTime(), moneyGained, armiesGained);
    _impl->IdleTimeDialogOpt = dialog;
    // Marked dirty first, so that SaveIfDirty has something to save and the time just reported is
    // stored without waiting for a later save.
    if (PersistInIndex) {
        KelvPersistence::MarkDirty("IdleTimeDialog");
        KelvLocalStoragePersistence::SaveIfDirty(Session, *PersistInIndex, "IdleTimeDialog", false);
    }
}

// Always returns true, so one skipped round does not end the series; a pause or a missing map
// skips everything, the reminder and notifications too.
bool KelvSessionScene::Interval20Sec() {
    if (_impl->PauseTicking || !MapRender) {
        return true;
    }
    TickPlayer();
    // Rates from challenges, battles and recordings do not count. The rows reached are passed on
    // again each round while the rate holds.
    if (!Session->ChallengeLevelID && !IsBattle() && !Recording()) {
        std::vector<AchievementEnum> reached;
        for (const RateAchievement& rate : kRateAchievements) {
            const double value =
                rate.Armies ? SessionPlayer->Stats.ArmiesPerSecond : SessionPlayer->Stats.MoneyPerSecond;
            if (value >= rate.AtLeast) {
                reached.push_back(rate.Achievement);
            }
        }
        if (!reached.empty()) {
            ClientSideAchievementVM::Award(reached);
        }
    }
    CheckSignupNag();
    LocalNotificationScheduler::Refresh();
    return true;
}

void KelvSessionScene::AppPausedOrExited(bool exited, bool paused, bool resumed, const std::string& source) {
    Log("AppPausedOrExited source={} id={} exited={} paused={} resumed={}", source, Session->ID.ToString(),
        exited ? "True" : "False", paused ? "True" : "False", resumed ? "True" : "False");
    // A call for a resume only writes the log line; saving is for leaving.
    if (!exited && !paused) {
        return;
    }
    if (PersistInIndex) {
        KelvLocalStoragePersistence::SaveIfDirty(Session, *PersistInIndex, "POE-" + source, false);
    }
    // A battle's session is not kept, so it has no index; the lasting player and the levels on the device still go.
    KelvPersistence::ForceSaveIfDirty(Session, PersistInIndex, KelvRevisionTracker::AllRevTokens(), "POE-" + source);
}

void KelvSessionScene::TimeWarpAnimation() {
    Object& cover = Blank("BlackCover").Stretched().Background(kBlack).AddTo(GenericContainer());
    Title("Time Warp!").FontSize(Theme::kDisplayTypeSize).Centered().Stretched().AddTo(cover);
    auto* group = &cover.GetOrAdd<CanvasGroup>();
    group->SetBlocksRaycasts(false);
    // The tween belongs to the scene and not to the cover, so it can outlast it; both callbacks
    // test this reference before they touch the cover.
    ObjectRef coverRef = cover;
    // Alpha rises for a quarter of a second and falls for another; the title is a child of the
    // cover, so it fades and goes with it.
    _impl->CounterTween.StartTween(FloatTweenZk(0.5f, EaseType::ReturnLinear, 0, 1,
                                                [coverRef](float alpha) {
                                                    if (coverRef) {
                                                        coverRef->GetOrAdd<CanvasGroup>().SetAlpha(alpha);
                                                    }
                                                })
                                       .Then([coverRef] {
                                           if (coverRef) {
                                               coverRef->Destroy();
                                           }
                                       }),
                                   this, true);
}

}  // namespace quorvel
