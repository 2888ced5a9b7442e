#pragma once

#include <optional>

#include "client/shell/app_frame.hpp"
#include "engine/platform/events.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel {

/// Starts the client on top of the platform's services, and then drives it: each frame, each second and each minute.
class AppController {
public:
    /// What the screens do at start-up and from time to time.
    struct Hooks {
        Event<> ScreensInit;  ///< Once the services are up, before the sign-in is restored.
        Event<StackRef> EveryMinute;
        std::function<bool()> StartsInKelv;
    };
    static Hooks& Installed();

    AppController();
    AppController(const AppController&) = delete;

    /// Brings everything up and shows the first screen. A failure is reported, and leaves the client not started.
    void Start();
    /// Tells everybody who has something to save.
    void Quit();

private:
    void CheckStart();
    void InitServices();
    void RestoreSignIn();
    void InitSceneStack();

    void Update();
    void UpdateScenes();
    void UpdateIdle();
    void WindowChanged(engine::WindowEvent event);

    engine::Handle<AppFrame> _frame;
    /// On a whole second of the monotonic clock, as the polls of the screens are (`WholeSecondBefore`).
    TimeSpan _nextSecondUpdate;
    std::optional<Stopwatch> _sinceUpdateErrored;
    Lifetime _lifetime;
};

}  // namespace quorvel
