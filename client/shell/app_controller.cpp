/*
 * Starts the app and then drives it from the frame loop. The constructor subscribes to frames,
 * window changes, rest times and input; Start sets up controllers, services and the stored
 * sign-in, checks for an update and chooses the first screen. Each frame then runs due timers
 * before the scenes, while a separate routine does the work of each minute. Startup order matters,
 * because later steps use what earlier ones made. Standard exceptions are caught around startup,
 * the scene update and each minute's work.
 */
#include "client/shell/app_controller.hpp"

#include "client/platform/account/client_side_achievement_vm.hpp"
#include "client/platform/account/sign_in_persistence.hpp"
#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/adverts/ads_manager.hpp"
#include "client/platform/application/app_state.hpp"
#include "client/platform/application/device.hpp"
#include "client/platform/logging/error_handler.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/notifications/push_notifications.hpp"
#include "client/platform/scheduling/routines.hpp"
#include "client/platform/scheduling/timer.hpp"
#include "client/platform/services/analytics.hpp"
#include "client/platform/services/clean_memory.hpp"
#include "client/platform/storage/read_backcompat_storage.hpp"
#include "client/shell/dialogs/update_dialog.hpp"
#include "client/shell/links/scene_openers.hpp"
#include "client/shell/memory_test.hpp"
#include "client/shell/open_game_scene.hpp"
#include "client/shell/vantor_admin.hpp"
#include "client/shell/vm_shared.hpp"
#include "client/ui/dialogs/alert.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "client/ui/utility/image_utility.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/input/input_system.hpp"
#include "engine/loop/frame_loop.hpp"
#include "shared/foundation/app/version.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/messaging/client_message_handler.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/viewmodels/account/coin_sales.hpp"
#include "shared/viewmodels/messaging/message_blocker.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/player_refresh.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/level_skipping.hpp"
#include "shared/viewmodels/singleplayer/local_results_vm.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"

namespace quorvel {
namespace {

using engine::FrameLoop;
using LoggingVM::Bool;

constexpr std::string_view kArea = "AppController";
constexpr int kAntiAliasingSamples = 8;
/// An error that recurs in every frame must not bury the player in dialogs.
constexpr TimeSpan kPauseAfterError = TimeSpan::FromSeconds(10);
constexpr TimeSpan kSecondUpdate = TimeSpan::FromSeconds(1);
constexpr TimeSpan kBeforeShowingEatenErrors = TimeSpan::FromSeconds(20);
constexpr std::array kMouseButtons = {engine::MouseButton::Left, engine::MouseButton::Right,
                                      engine::MouseButton::Middle};

// Runs at the end of startup and again on each resume. The player's flag can opt out of the
// clearing, and nothing is cleared while nobody is signed in.
void OnAwakeOrStartUp() {
    if (SignIn::IsSignedIn() && !SignIn::HasFlag(PlayerFlags::DontClearAndroidNotifications)) {
        PushNotifications::ClearAllNotifications();
    }
}

/// On a phone, somebody who has never played goes straight to the tutorial.
void StartTutorialForNewcomer(SceneStack& stack) {
    const Player* player = SignIn::CurrentPlayerOpt();
    // All three conditions must hold: a phone or the override for other devices, no signed-in
    // player, and no saved local results. Somebody who has played without an account therefore
    // does not get the tutorial again.
    const bool startTutorial = (Utility::IsMobile() || SceneStack::StartUpTutorialNonMobile) && !player &&
                               !LocalResultsVM::UnauthPlayerHasAnythingSaved();
    Logging::Log("Main", "startTut={} IsSignedIn={} Name={}", Bool(startTutorial), Bool(player != nullptr),
                 player ? player->Name.value_or("null") : "(notSignedIn)");
    if (startTutorial) {
        SPEManager::StartLevel(stack, BuiltInTemplate::Tutorial);
    }
}

/// What a screen that failed to load leaves behind is swept away; the interfaces' roots and whatever a tab still uses
/// stay.
void InstallCleanRoot(const Lifetime& lifetime) {
    CleanMemory::Installed().IsOwned = [](const engine::Object& object) {
        return object.Get<engine::Canvas>() != nullptr || SceneControllers::Own(object);
    };
    Shell().SceneFailedToLoad.Add(lifetime, [] { CleanMemory::CleanRoot(); });
}

void ThrowEatenErrorIfWanted() {
    auto& errors = App().EatenErrors;
    // Errors swallowed at startup wait until 20 seconds after it, and are shown only to players
    // with the ShowAllErrors flag.
    if (!errors.empty() && App().SinceStarted->Elapsed() > kBeforeShowingEatenErrors &&
        SignIn::HasFlag(PlayerFlags::ShowAllErrors)) {
        // The copied exception_ptr keeps the error alive once it is off the queue. It is popped
        // before the throw, so it is reported once. Update catches it and pauses for 10 seconds,
        // so a second queued error comes up after that pause.
        const std::exception_ptr error = errors.front();
        errors.pop_front();
        std::rethrow_exception(error);
    }
}

void UpdateTimezone() {
    Player* player = SignIn::CurrentPlayerOpt();
    // The offset is UTC minus local time in minutes, so places ahead of UTC get negative values:
    // two hours ahead gives -120.
    const int offset = SharedUtility::Round((TimeZk::UtcNow() - TimeZk::Now()).TotalMinutes(), Halves::AwayFromZero,
                                            BeyondRange::Saturates);
    if (!player || player->Timezone == offset) {
        return;
    }
    Logging::Log("SceneController", "Detected timezone of {}, current player has {}, updating", offset,
                 player->Timezone);
    // Set before the reply arrives, so the next minute's check finds the values equal and does not
    // send the same request again.
    player->Timezone = offset;
    Message::ChangeTimezoneAsync(SignIn::AuthOpt(), offset, [](const Reply<>& reply) {
        if (reply.Error) {
            Logging::LogWarning("TimezoneUpdate",
                                fmt::format("Error updating timezone: {}", ToString(reply.Error->ErrorType)));
        } else {
            Logging::Log("TimezoneUpdate", "Updated timezone successfully");
        }
    });
}

// The steps run in order and share the one catch in MinuteTimer, so a step that throws skips those
// after it until the next minute.
void MinuteUpdate() {
    TimeSpentTracker::Tick();
    PushNotifications::MinuteUpdate();
    AdsManager::RefreshBannerAds();
    UpdateTimezone();
    AppController::Installed().EveryMinute.Raise(StackOf({}));
    VantorAdmin::Get().Tick();
    ClientSideAchievementVM::CheckRetryLaters();
}

void SecondUpdate() {
    ClientMessageHandler::Current().Pump().CancelTimedOutReplies(Utility::MessageTimeoutInSeconds);
    MemoryTest::PlayOpenGame(VantorDefines::GC);
    if (MessageBlocker::CheckTimeout()) {
        Logging::Log("SceneController", "MessageBlocker.CheckTimeout returned true.");
    }
    // This comes last because it may throw, and by then the other work of this update is done.
    ThrowEatenErrorIfWanted();
}

Routine MinuteTimer() {
    while (true) {
        // The wait comes before the first update, so starting the routine does no minute work
        // straight away. CheckStart therefore calls VantorAdmin's Tick once itself.
        co_yield WaitFor::AboutOnTheSecond(60);
        // The try is inside the loop, so an exception costs one pass and the routine goes on.
        try {
            MinuteUpdate();
        } catch (const std::exception& error) {
            Logging::LogError("MinuteTimer", SharedUtility::FormatException(error));
        }
    }
}

}  // namespace

AppController::Hooks& AppController::Installed() {
    return RunState<Hooks>();
}

AppController::AppController() : _nextSecondUpdate(WholeSecondBefore(TimeZk::Monotonic(), kSecondUpdate)) {
    FrameLoop& loop = FrameLoop::Current();
    loop.FrameStarted.Add(_lifetime, [this] { Update(); });
    loop.WindowChanged.Add(_lifetime, [this](engine::WindowEvent event) { WindowChanged(event); });
    // Tells the loop how long it may rest. soonest already holds a limit and may only be lowered:
    // with 500 ms given, scheduled work in 300 ms and the next second in 120 ms, it becomes 120
    // ms. A time already past counts as zero, not as a negative wait.
    loop.Resting.Add(_lifetime, [this](TimeSpan& soonest) {
        const TimeSpan nextSecond = std::max(TimeSpan::Zero, _nextSecondUpdate - TimeZk::Monotonic());
        soonest = std::min({soonest, UntilScheduledWork(), nextSecond});
    });
    engine::Input().EventReceived.Add(_lifetime, [](const engine::PlatformEvent& event) {
        // Window events do not count as player activity here; WindowChanged restarts the idle
        // clock itself for pause and resume.
        if (!std::holds_alternative<engine::WindowEvent>(event)) {
            App().SinceLastInput.Restart();
        }
    });
}

// If CheckStart or the update check throws, InitSceneStack is skipped and the error goes to the
// error handler.
void AppController::Start() {
    try {
        CheckStart();
        // The memory test runs unattended: nothing may stop it to ask for an update.
        if (!VantorDefines::GC) {
            UpdateDialog::CheckOutOfDate();
        }
        InitSceneStack();
    } catch (const std::exception&) {
        Logging::HandleError({}, UncaughtError::From(std::current_exception(), "AppController.Start: "));
    }
}

void AppController::Quit() {
    Logging::Log(kArea, "Quit");
    // Quitting raises the same event as pausing, with Exited set, so its listeners run before
    // those of ApplicationExit.
    App().AppPausedOrExited.Raise({.Exited = true, .Source = "OAQ"});
    App().ApplicationExit.Raise();
}

void AppController::CheckStart() {
    ErrorHandlerVM::SetMarker1("AppController.CheckStart.start");
    Logging::Log(kArea, "Starting ver={}", Version::Current);

    SceneControllers::Init();
    InstallCleanRoot(_lifetime);
    // InitServices subscribes with *_frame, so the frame must exist before that call.
    _frame = AppFrame::Create();
    InitServices();
    engine::Graphics::SetAntiAliasing(kAntiAliasingSamples);
    ReadBackcompatStorage::MigrateLevelData();
    FrameRate::Restore();
    VMShared::RestoreDevServer();
    MyCoroutines::StartCo(MinuteTimer());
    // Must come before OnAwakeOrStartUp, which looks at the signed-in player and the player's
    // flags.
    RestoreSignIn();
    VantorAdmin::Get().Tick();
    OnAwakeOrStartUp();
    // ThrowEatenErrorIfWanted reads this clock, so its 20 seconds count from here and not from
    // launch.
    App().SinceStarted.emplace();

    // The safe area is logged as left, bottom, width and height. A 1000 by 2000 screen with insets
    // of 40 left and right, 90 top and 30 bottom gives (40, 30, 920, 1880).
    const engine::ScreenInfo screen = FrameLoop::Current().Window().Screen();
    const engine::Insets& unsafe = screen.Unsafe;
    Logging::Log(
        kArea, "Done starting. Screen = {} / {} dpi={} Screen.dpi={} isPhone={} timeScale={} safeArea=({}, {}, {}, {})",
        screen.Size.x, screen.Size.y, Utility::DPI(), screen.Dpi, Bool(Utility::IsPhone()), App().TimeScale,
        unsafe.Left, unsafe.Bottom, screen.Size.x - unsafe.Left - unsafe.Right,
        screen.Size.y - unsafe.Top - unsafe.Bottom);
    ErrorHandlerVM::SetMarker1("AppController.CheckStart.end");
}

void AppController::InitServices() {
    VMShared::Init();
    SignInUtility::Installed().CloseOtherTabs.Add(
        *_frame, [this](StackRef kept) { _frame->CloseAllSceneControllersExcept(ControllerOf(kept)); });
    Installed().ScreensInit.Raise();
    Analytics::Init();
    // A failure in push notifications alone does not stop startup: it is logged and queued for
    // ThrowEatenErrorIfWanted. An exception from the other services here ends startup through the
    // catch in Start.
    try {
        PushNotifications::Init();
    } catch (const std::exception& error) {
        Logging::Log("VMManager", "Eating push notification startup error: {}", SharedUtility::FormatException(error));
        App().EatenErrors.push_back(std::current_exception());
    }
    AdsManager::Init();
    // The condition is a callback because the sign-in is restored only after the services are set
    // up; its answer depends on the state when it is called.
    CoinSales::Init(nullptr, [] { return SignIn::IsSignedIn() && AdsManager::RewardedInterstitialsSupported(); });
    Logging::Log("VMManager", "Done starting");
}

// Automated tests skip the stored sign-in and so do not depend on what an earlier run left behind.
// The warning check and DEVM's check run either way.
void AppController::RestoreSignIn() {
    if (!ConfigurationVM::IsAutomatedTest()) {
        const bool restored = SignInPersistence::TryLoad();
        Logging::Log("VMManager", "Startup SignInPersistence returned {}", Bool(restored));
        if (restored) {
            SignInUtility::PostAutoSignInOrSignInChanged();
        }
    }
    SignInUtility::Installed().CheckWarningAndSuspension.Raise();
    DEVM::CheckDEStartup([] {});
}

// Picks the first screen. It may run twice, because a sign-in with migrated data calls it again.
// Every path except that one ends in stack.Start(), after any first screen has been set up.
void AppController::InitSceneStack() {
    Logging::Log("Main", "InitSceneStack");
    SceneStack& stack = SceneControllers::All().front()->Stack();
    if (VantorDefines::GC) {
        SendrakSceneController::StartGCTest(stack);
        stack.Start();
        return;
    }
    if (ConfigurationVM::IsAutomatedTest()) {
        stack.Start();
        return;
    }
    const bool canMigrate = !SignIn::IsSignedIn() && ConfigurationVM::HasServer();
    // MigrateAuthData is called only when nobody is signed in and a server is configured;
    // otherwise the conditional gives an empty optional and the normal start follows.
    if (const auto former = canMigrate ? ReadBackcompatStorage::MigrateAuthData() : std::nullopt) {
        Logging::Log("Main",
                     "MigrateAuthData has data.  Using it to attempt sign-in and then will retry InitSceneStack");
        // All three outcomes of the sign-in, success, refusal and other errors, lead back here
        // through retry, as this pass returns without starting the stack. Once the player is
        // signed in, canMigrate is false and the second pass goes on to the normal start.
        const Action retry = _lifetime.Bind([this] { InitSceneStack(); });
        const auto retryAfterError = [retry](ErrorTypes error) {
            Logging::Log("Main", "Migration auth failed with {}, doing normal sign in", ToString(error));
            retry();
        };
        SignInUtility::DoSignIn(stack, {.Auth = former->Auth,
                                        .EmailOpt = former->Email,
                                        .KeepSignedIn = true,
                                        .AuthFailed = retry,
                                        .Success = [retry](const std::string&) { retry(); },
                                        .OtherErrOpt = retryAfterError});
        return;
    }
    // The hook may be unset, so it is tested before it is called.
    if (const auto& startsInKelv = Installed().StartsInKelv; startsInKelv && startsInKelv()) {
        SendrakSceneController::StartKelv(stack);
    } else {
        StartTutorialForNewcomer(stack);
    }
    stack.Start();
}

void AppController::Update() {
    // Timers and routines say when they are next due, so what they alone change needs no frame after it.
    FrameLoop::Current().RunDue(RunScheduledWork);
    // Due timers and routines have already run above, so neither an unfinished start nor the pause
    // after an error holds them up. After an error at second 5, the scenes are not updated again
    // until second 15.
    if (!App().Started() || (_sinceUpdateErrored && _sinceUpdateErrored->Elapsed() < kPauseAfterError)) {
        return;
    }
    try {
        UpdateScenes();
    } catch (const std::exception& error) {
        Logging::Log(kArea, "Update() failed with error: {}", SharedUtility::FormatException(error));
        // Restarts the pause at each new error; the clock is never cleared, it just runs past the
        // limit.
        _sinceUpdateErrored.emplace();
        Logging::HandleError(std::current_exception());
    }
}

void AppController::UpdateScenes() {
    ErrorHandlerVM::SetMarker1("SceneController.Update.start");
    SceneControllers::AlwaysUpdate();
    UpdateIdle();
    if (const TimeSpan now = TimeZk::Monotonic(); now >= _nextSecondUpdate) {
        // Assigned before SecondUpdate runs, because that call can throw and would otherwise leave
        // the old time in place.
        _nextSecondUpdate = WholeSecondBefore(now, kSecondUpdate);
        SecondUpdate();
    }
    ErrorHandlerVM::SetMarker1("SceneController.Update.done");
}

/// Every input counts as activity as it arrives; a button or key that is held down counts for as long as it is.
void AppController::UpdateIdle() {
    const engine::InputSystem& input = engine::Input();
    if (input.AnyKeyHeld() ||
        std::ranges::any_of(kMouseButtons, [&](auto button) { return input.IsButtonHeld(button); })) {
        App().SinceLastInput.Restart();
    }
}

void AppController::WindowChanged(engine::WindowEvent event) {
    // Only pausing and resuming matter here; other window events neither reach the listeners nor
    // restart the idle clock.
    if (event != engine::WindowEvent::Paused && event != engine::WindowEvent::Resumed) {
        return;
    }
    const bool paused = event == engine::WindowEvent::Paused;
    Logging::Log(kArea, "WindowChanged pause={}", Bool(paused));
    App().AppPausedOrExited.Raise({.Paused = paused, .Resumed = !paused, .Source = paused ? "OAP-1" : "OAP-0"});
    App().SinceLastInput.Restart();
    if (!paused) {
        OnAwakeOrStartUp();
    }
}

}  // namespace quorvel
