#include "engine/loop/frame_loop.hpp"

#include <algorithm>
#include <cmath>

#include "engine/canvas/canvas_passes.hpp"
#include "engine/layout/layout_pass.hpp"
#include "engine/platform/main_thread.hpp"
#include "engine/platform/memory.hpp"
#include "engine/ui/theme.hpp"
#include "engine/world/world_passes.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel::engine {
namespace {

/// Enough for timers and the network while nobody is looking.
constexpr int kPausedFrameRate = 10;
constexpr TimeSpan kLongestRest = TimeSpan::FromHours(1);
constexpr TimeSpan kRestThatReleases = TimeSpan::FromSeconds(0.5);

FrameLoop* currentLoop = nullptr;

}  // namespace

FrameLoop::FrameLoop(engine::Window& window) : Background(Theme::kBackground), _window(window) {
    _stage.SetScreen(window.Screen());
    currentLoop = this;
}

FrameLoop::~FrameLoop() {
    _stage.DestroyAll();
    currentLoop = nullptr;
}

FrameLoop& FrameLoop::Current() {
    Assert::Fatal(currentLoop, "There is no frame loop");
    return *currentLoop;
}

void FrameLoop::SetManagesCursor(bool manages) {
    _managesCursor = manages;
    _cursor.reset();
}

void FrameLoop::Run() {
    while (!_quitting) {
        const Stopwatch frame;
        const bool drew = Step();
        // Out of the loop, as opening a window that cannot draw would have thrown.
        _window.ThrowIfUnusable();
        const TimeSpan period = Period();
        const TimeSpan rest =
            RestAfter((!drew || _drewForDueOnly) && _events.empty() && !MainThread::HasPosted(), frame.Elapsed());
        // Waiting ends with the first event, and a fast mouse must not drive the frame rate up.
        bool woken = false;
        while (!_quitting && frame.Elapsed() < (woken ? period : rest)) {
            const TimeSpan timeout = (woken ? period : rest) - frame.Elapsed();
            const Stopwatch waiting;
            _stage.Guard([&] { CollectEvents(timeout); });
            woken = woken || !_events.empty() || MainThread::HasPosted() || waiting.Elapsed() < timeout;
            _stage.Guard(MainThread::RunPosted);
        }
    }
}

TimeSpan FrameLoop::Period() const {
    return TimeSpan::FromSeconds(1.0 / std::max(1, _paused ? kPausedFrameRate : TargetFrameRate));
}

/// A frame that drew nothing, had no input and left no work behind is quiet, and after it the loop sleeps; a held
/// key or button, which long presses and repeats watch, keeps it awake. It wakes for input and posted work, for the
/// listeners' soonest time (timers, routines, tweens) and for a frame that an update asked for.
TimeSpan FrameLoop::RestAfter(bool wasQuiet, TimeSpan sinceFrameStarted) {
    const std::optional<double> wake = _stage.TakeWakeRequest();
    const bool holding = _input.AnyKeyHeld() || _input.Pointers().AnyPressed();
    if (!wasQuiet || holding || MainThread::HasWorkWhileDrawing()) {
        return Period();
    }
    TimeSpan soonest = kLongestRest;
    _stage.Guard([&] { Resting.Raise(soonest); });
    if (wake) {
        soonest = std::min(soonest, TimeSpan::FromSeconds(*wake));
    }
    // A long rest, or a short one after a while without drawing, such as between the checks of a timer, means that
    // nothing moves: what the window keeps only for drawing can go until it draws again. The rests between the beats
    // of an animation keep it, as it would soon be made again.
    if (soonest >= kRestThatReleases || _sinceDrawn.Elapsed() >= kRestThatReleases) {
        // The window and the two recordings of the interface keep room for the largest frames lately drawn, such as
        // a level's for the first frames of the menu after it, which they give back now.
        _stage.Guard([this] { _window.Rest(); });
        const bool gaveRoom = _frame.Interface.GiveBackSpareRoom() | _canvases.GiveBackSpareRoom();
        // What the freed objects held sits in the allocator's free blocks, such as a whole level's after going back
        // to the menu, and so does the room that a larger frame grew. A frame like the last one, such as a counter's
        // each second, frees little and would only fault the pages given back in again.
        if (std::exchange(_freedSinceRest, false) | gaveRoom) {
            GiveBackFreedMemory();
        }
    }
    // The soonest time counts from now, not from the start of the frame, or the loop would wake before it and run
    // a frame that finds nothing due.
    return std::max(soonest + sinceFrameStarted, Period());
}

void FrameLoop::RunDue(const std::function<void()>& work) {
    const std::uint64_t before = Changes();
    // Counted even when the work throws, as what it changed before it did stands.
    struct Count {
        FrameLoop& Loop;
        std::uint64_t Before;
        ~Count() { Loop._dueChanges += Loop.Changes() - Before; }
    } count{*this, before};
    work();
}

std::uint64_t FrameLoop::Changes() const {
    return GraphicsRevision() + _stage.RedrawRequests();
}

bool FrameLoop::Step() noexcept {
    MainThread::SetInFrame(true);
    _dueChanges = 0;
    _stage.BeginFrame(_stage.Time() + std::max(0.0, _sinceLastFrame.Elapsed().TotalSeconds()));
    _sinceLastFrame.Restart();
    _input.BeginFrame();

    bool hadEvents = false;
    _stage.Guard([&] { hadEvents = DeliverEvents(); });
    _stage.Guard([this] { _input.Pointers().FireLongPresses(); });
    _stage.Guard(MainThread::RunPosted);
    _stage.Guard([this] { FrameStarted.Raise(); });
    _stage.Update();
    _stage.LateUpdate();

    bool drew = false;
    _stage.Guard([&] {
        ForceLayoutPass();
        const bool changed = NeedsDrawing();
        if (changed || hadEvents) {
            _input.Pointers().RefreshHover();
            ForceLayoutPass();
        }
        RefreshPlatformState();
        drew = (NeedsDrawing() || changed) && !_paused;
        if (drew) {
            Record();
            _window.Present(_frame);
            _sinceDrawn.Restart();
            // A window that is still opening draws once it has been exposed, which asks for a frame again.
            _framesDrawn += _window.IsExposed() ? 1 : 0;
        }
    });
    // What was to overlap the drawing still runs in a frame that drew nothing, or in a window that does not wait.
    _stage.Guard(MainThread::RunWhileDrawing);
    MainThread::SetInFrame(false);
    // Whatever changed since the last frame other than by work that fell due, drawing included, may be moving and
    // is given the next frame; what that work changed waits for the work's next time.
    _drewForDueOnly = drew && !hadEvents && Changes() - _changesAtFrameEnd == _dueChanges;
    _drawnRevision = GraphicsRevision();
    _changesAtFrameEnd = Changes();
    _freedSinceRest = _stage.FreeDestroyed() || _freedSinceRest;
    // The objects freed may hold pictures and meshes on the device, such as a map's when its screen has closed.
    _stage.Guard([this] { _window.ReleaseAbandoned(); });
    return drew;
}

Bitmap FrameLoop::Capture() {
    ForceLayoutPass();
    Record();
    return _window.Capture(_frame);
}

void FrameLoop::CollectEvents(TimeSpan timeout) {
    const auto milliseconds = static_cast<std::int64_t>(std::ceil(std::max(0.0, timeout.TotalMilliseconds())));
    std::ranges::move(_window.WaitForEvents(std::chrono::milliseconds(milliseconds)), std::back_inserter(_events));
}

bool FrameLoop::DeliverEvents() {
    CollectEvents(TimeSpan::Zero);
    _stage.Guard([this] { _stage.SetScreen(_window.Screen()); });
    const auto events = std::exchange(_events, {});
    for (const PlatformEvent& event : events) {
        // An earlier event of this frame may have opened what this one lands on.
        ForceLayoutPass();
        _stage.Guard([&] { _input.Process(event); });
        if (const auto* windowEvent = std::get_if<WindowEvent>(&event)) {
            _stage.Guard([&] { Observe(*windowEvent); });
        }
    }
    return !events.empty();
}

void FrameLoop::Observe(WindowEvent event) {
    if (event == WindowEvent::Paused || event == WindowEvent::Resumed) {
        _paused = event == WindowEvent::Paused;
    }
    if (event == WindowEvent::Exposed || event == WindowEvent::Resumed) {
        _stage.RequestRedraw();
    }
    if (event == WindowEvent::CloseRequested) {
        Quit();
    }
    WindowChanged.Raise(event);
}

void FrameLoop::RefreshPlatformState() {
    const CursorShape cursor = _input.Pointers().Cursor();
    if (_managesCursor && std::exchange(_cursor, cursor) != cursor) {
        _window.SetCursor(cursor);
    }
    const Selectable* focused = _input.Focus().Current();
    const auto textInput = focused ? focused->TextInput() : std::nullopt;
    if (std::exchange(_textInput, textInput) != textInput) {
        _window.SetTextInput(textInput);
    }
}

bool FrameLoop::NeedsDrawing() {
    return _stage.TakeRedrawRequest() || GraphicsRevision() != _drawnRevision || _frame.Background != Background;
}

void FrameLoop::Record() {
    _frame.Background = Background;
    _frame.World = CollectWorldPasses(_stage);
    _canvases.Record(_frame.Interface, _stage.Screen().Size);
}

}  // namespace quorvel::engine
