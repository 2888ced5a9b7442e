#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/canvas/canvas_passes.hpp"
#include "engine/graphics/frame.hpp"
#include "engine/input/input_system.hpp"
#include "engine/platform/window.hpp"
#include "engine/scene/stage.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel::engine {

/// Runs the engine in a window: input, posted work, updates, layout, and drawing if anything changed. It owns the
/// stage, so objects can be made once it exists. No exception leaves a frame: all go to `Stage::OnError`.
class FrameLoop {
public:
    explicit FrameLoop(engine::Window& window);
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;
    ~FrameLoop();

    /// Throws when there is none.
    static FrameLoop& Current();

    engine::Window& Window() const { return _window; }
    engine::Stage& Stage() { return _stage; }

    /// Raised in every frame after input and before the components' updates.
    Event<> FrameStarted;
    /// Focus, pause and close. The loop ends by itself after `CloseRequested`.
    Event<WindowEvent> WindowChanged;
    /// After each frame that drew nothing and had nothing happen, the loop rests: it sleeps until an event or posted
    /// work wakes it, until a frame that an update asked for with `Stage::WakeWithin`, or until the soonest time that
    /// a listener sets here for its own next work (a timer, a routine's wait), which starts as an hour.
    Event<TimeSpan&> Resting;

    int TargetFrameRate = 60;
    /// Shows wherever nothing is drawn.
    Color Background;

    /// While false the loop leaves the mouse cursor to whoever is showing one of their own.
    void SetManagesCursor(bool manages);

    /// Steps at the target frame rate while anything changes, and rests while nothing does, until `Quit`.
    void Run();
    void Quit() { _quitting = true; }
    bool IsQuitting() const { return _quitting; }

    /// Delivers an event in the next frame as if the window had reported it.
    void Inject(PlatformEvent event) { _events.push_back(std::move(event)); }

    /// Runs work that fell due at its time, such as timers and routines, which tell `Resting` when they are next due.
    /// A frame that drew only what such work changed needs no frame after it: the loop rests, as after a quiet frame,
    /// unless anything else in the frame changed too (an update, layout, input).
    void RunDue(const std::function<void()>& work);

    /// One frame, without waiting. Returns whether it drew.
    bool Step() noexcept;
    /// The picture as it stands now.
    Bitmap Capture();
    /// How many frames have been drawn since the loop began, into a window that showed them.
    std::uint64_t FramesDrawn() const { return _framesDrawn; }

private:
    TimeSpan Period() const;
    /// From the start of the frame.
    TimeSpan RestAfter(bool wasQuiet, TimeSpan sinceFrameStarted);
    void CollectEvents(TimeSpan timeout);
    bool DeliverEvents();
    void Observe(WindowEvent event);
    void RefreshPlatformState();
    bool NeedsDrawing();
    void Record();
    /// Graphics changes and redraw requests, counted together.
    std::uint64_t Changes() const;

    engine::Window& _window;
    // Declared before the stage, because controls still talk to it while they are being destroyed.
    InputSystem _input;
    engine::Stage _stage;
    Stopwatch _sinceLastFrame;
    Stopwatch _sinceDrawn;
    Frame _frame;
    CanvasRecorder _canvases;
    std::vector<PlatformEvent> _events;
    std::uint64_t _drawnRevision = 0;
    std::uint64_t _changesAtFrameEnd = 0;
    /// What work that fell due changed in this frame.
    std::uint64_t _dueChanges = 0;
    /// The last frame drew, and for nothing but work that fell due.
    bool _drewForDueOnly = false;
    std::uint64_t _framesDrawn = 0;
    std::optional<CursorShape> _cursor;
    std::optional<TextInputState> _textInput;
    bool _managesCursor = true;
    /// Objects have been freed since the loop last rested.
    bool _freedSinceRest = false;
    bool _paused = false;
    bool _quitting = false;
};

}  // namespace quorvel::engine
