#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/scene/event.hpp"
#include "engine/scene/handle.hpp"

namespace quorvel::engine {

class Component;
class Object;
struct ScreenInfo;

/// Owns every object, and gives their components the per-frame calls. One exists at a time, on the main thread.
class Stage {
public:
    Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;
    ~Stage();

    /// Throws when there is none.
    static Stage& Current();

    /// Hears every exception that a hook, listener or frame step lets out. Without it they go to standard error.
    std::function<void(std::exception_ptr)> OnError;

    /// Runs `action` and hands what it throws to `OnError`.
    template <class Action>
    void Guard(Action&& action) noexcept {
        try {
            action();
        } catch (...) {
            Report(std::current_exception());
        }
    }

    /// A snapshot of the objects without a parent, oldest first.
    std::vector<Object*> Roots() const;

    /// The window's size, scale and safe area.
    const ScreenInfo& Screen() const { return *_screen; }
    void SetScreen(const ScreenInfo& screen);
    Event<> ScreenChanged;

    /// Seconds from the first frame to the start of this one.
    double Time() const { return _time; }
    /// Seconds since the previous frame.
    float DeltaTime() const { return _deltaTime; }
    std::int64_t FrameCount() const { return _frameCount; }

    /// Asks for a frame in which everything is painted afresh, such as after the screen or the keyboard focus
    /// changed. An object that changed asks through `Object::RequestRedraw`, which lets the rest be reused.
    void RequestRedraw() { _repaintAllFrom = NoteChange(); }
    /// How many times a redraw has been asked for since the stage began.
    std::uint64_t RedrawRequests() const { return _redrawRequests; }
    /// The count of redraw requests at the last one that asked for everything to be painted afresh.
    std::uint64_t RepaintAllFrom() const { return _repaintAllFrom; }
    /// Whether anything visible changed since the last call.
    bool TakeRedrawRequest() { return std::exchange(_redrawRequested, false); }
    /// Asks for a frame within `seconds`, drawn or not, for an update that watches the clock: the frame loop sleeps
    /// from the first frame that changes nothing until input, posted work or the soonest timer or routine is due.
    /// Asked again in each frame that still needs it.
    void WakeWithin(double seconds) { _wakeWithin = std::min(_wakeWithin.value_or(seconds), std::max(0.0, seconds)); }
    /// The soonest wake asked for since the last call, which forgets it.
    std::optional<double> TakeWakeRequest() { return std::exchange(_wakeWithin, std::nullopt); }

    // The steps of a frame, in the order in which the frame loop takes them.
    void BeginFrame(double time);
    void Update();
    void LateUpdate();
    /// Returns whether it freed anything.
    bool FreeDestroyed();

    void DestroyAll();

private:
    friend class Component;
    friend class Object;

    void Schedule(Component& component);
    std::uint64_t NoteChange() {
        _redrawRequested = true;
        return ++_redrawRequests;
    }
    void Report(std::exception_ptr error) noexcept;

    std::vector<std::unique_ptr<Object>> _roots;
    std::vector<std::unique_ptr<Object>> _deadObjects;
    std::vector<std::unique_ptr<Component>> _deadComponents;
    std::vector<Handle<Component>> _scheduled;
    std::unique_ptr<ScreenInfo> _screen;
    double _time = 0;
    float _deltaTime = 0;
    std::int64_t _frameCount = 0;
    std::uint64_t _redrawRequests = 0;
    std::uint64_t _repaintAllFrom = 0;
    bool _redrawRequested = true;
    std::optional<double> _wakeWithin;
};

}  // namespace quorvel::engine
