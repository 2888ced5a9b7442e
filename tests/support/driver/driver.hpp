#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "engine/loop/frame_loop.hpp"
#include "engine/platform/offscreen_window.hpp"
#include "engine/ui/view.hpp"

namespace quorvel::test {

inline constexpr engine::ScreenInfo kDesktopScreen{.Size = {1280, 800}};
inline constexpr engine::ScreenInfo kPhoneScreen{.Size = {390, 844}};
// The same two at twice the density, as a window reports them: the size and the dots per inch count physical pixels,
// so the screen is as wide in centimetres as at 1x.
inline constexpr engine::ScreenInfo kDesktopScreen2x{.Size = {2560, 1600}, .Scale = 2, .Dpi = 192};
inline constexpr engine::ScreenInfo kPhoneScreen2x{.Size = {780, 1688}, .Scale = 2, .Dpi = 192};

/// Names a test run at one of the screens, given its parameter's information: "Desktop" for a wide screen,
/// "Phone" for a tall one.
struct ScreenSizeName {
    template <class Info>
    std::string operator()(const Info& info) const {
        return info.param.Size.x > info.param.Size.y ? "Desktop" : "Phone";
    }
};

/// What to act on: an object, a component or a handle, or else a name, a whole text or a field's placeholder.
class Target {
public:
    Target(const char* nameOrText) : _what(std::string(nameOrText)) {}
    Target(std::string nameOrText) : _what(std::move(nameOrText)) {}
    Target(engine::Object& object) : _what(&object) {}
    Target(const engine::Component& component) : _what(&component.Owner()) {}
    template <class T>
    Target(const engine::Handle<T>& handle) : Target(*handle) {}

    /// Null when nothing that is showing matches. Of several, one that is not covered and then a control is preferred.
    engine::Object* Find() const;
    std::string Describe() const;

private:
    std::variant<std::string, engine::Object*> _what;
};

/// Works the interface as a player would, through the real frame loop and real hit testing, on a clock that moves
/// only when told to. It needs no display. Each action ends with a frame, and whatever that frame caught is thrown.
class Driver {
public:
    explicit Driver(const engine::ScreenInfo& screen = kDesktopScreen);
    /// In a real window, for `HandOver`.
    explicit Driver(engine::Window& window);
    ~Driver();

    engine::FrameLoop& Loop() { return *_loop; }
    engine::OffscreenWindow& Offscreen() { return _offscreen; }
    /// The object of a canvas that lies beneath any others.
    engine::Object& Root() { return *_root; }
    /// Called before each frame. Replace it when a fixture that was made later brought a clock or timers of its own.
    std::function<void(TimeSpan)> PassTime = [this](TimeSpan elapsed) { _clock.Advance(elapsed); };

    /// Makes something that lives until the screen's objects are gone, such as sample data or a fake server.
    template <class T, class... Args>
    T& Keep(Args&&... args) {
        const auto kept = std::make_shared<T>(std::forward<Args>(args)...);
        _kept.push_back(kept);
        return *kept;
    }

    /// Stretches a node over the screen.
    engine::Object& Show(engine::Node node);

    template <class T, class... Args>
    T& Show(Args&&... args) {
        return Shown(engine::CreateView<T>(&Root(), std::forward<Args>(args)...));
    }

    /// Over a backdrop, as a modal.
    template <class T, class... Args>
    T& ShowDialog(Args&&... args) {
        return Shown(engine::CreateView<T>(&NewBackdrop(), std::forward<Args>(args)...));
    }

    // Time.
    /// Sets the wall clock, as a player might, or as the days go by; monotonic time goes on as it was.
    void SetWallClock(DateTime now) { _clock.SetWallClock(now); }
    /// Frames of a sixtieth of a second. Returns how many of them drew.
    int Step(int frames = 1);
    int Advance(TimeSpan duration);
    /// Steps until frames stop drawing, or for two seconds if they never do.
    void Settle();
    /// The moments on the monotonic clock at which the loop, resting after each frame that leaves nothing due within
    /// the next, would wake by itself for what is next due (timers, routines, the application's checks), over the
    /// time given, in milliseconds.
    std::set<std::int64_t> WakesOver(TimeSpan duration);
    /// Steps until the condition holds, and throws if it does not within the time, on the game's clock and the
    /// wall's alike.
    void WaitUntil(const std::function<bool()>& condition, TimeSpan limit = TimeSpan::FromSeconds(10));
    engine::Object& WaitFor(const Target& target);
    /// Lets real time run, and the user take over, until the window is closed.
    void HandOver();

    // Looking.
    bool Has(const Target& target) const { return target.Find() != nullptr; }
    /// Throws, listing what there is, when nothing matches.
    engine::Object& Find(const Target& target) const;
    /// The text of every active label and field, without tags, in drawing order.
    std::vector<std::string> Texts() const;
    bool HasTextContaining(std::string_view part) const;
    engine::Vector2 CenterOf(const Target& target) const;
    /// One line for each control or text that is clipped, overlapping, off screen or squeezed to nothing.
    std::vector<std::string> LayoutProblems();
    engine::Bitmap Screenshot();
    void SaveScreenshot(const std::filesystem::path& path) { Screenshot().SavePng(path); }
    void Resize(const engine::ScreenInfo& screen);

    // The pointer. Those that take a target scroll to it first, and throw if something else covers it.
    void Click(const Target& target, engine::MouseButton button = engine::MouseButton::Left);
    void DoubleClick(const Target& target);
    void LongPress(const Target& target);
    void Hover(const Target& target) { Pointer(engine::PointerPhase::Move, Reach(target)); }
    /// Positive notches scroll up. It waits for the scrolling to end.
    void Wheel(const Target& target, float notches);
    void ClickAt(engine::Vector2 point, engine::MouseButton button = engine::MouseButton::Left);
    /// Comes to rest before letting go, so nothing is flung.
    void Drag(engine::Vector2 from, engine::Vector2 to, int pointerID = engine::kMousePointer);
    void Pointer(engine::PointerPhase phase, engine::Vector2 point, int pointerID = engine::kMousePointer);

    // The keyboard.
    void Press(engine::KeyCode key, engine::Modifiers held = {});
    /// Into whatever has the focus, a character at a time.
    void Type(std::string_view text);
    /// Clicks a field and replaces its text.
    void Fill(const Target& field, std::string_view text);

    /// Has the frame in progress throw once it is over.
    void Fail(const std::string& message);

    /// Any event, followed by a frame.
    void Send(engine::PlatformEvent event);

private:
    void Start(engine::Window& window);
    engine::Object& NewBackdrop();
    engine::Vector2 Reach(const Target& target);

    template <class T>
    T& Shown(T& view) {
        Step();
        return view;
    }

    ManualClock _clock;
    engine::OffscreenWindow _offscreen;
    std::optional<engine::FrameLoop> _loop;
    std::vector<std::shared_ptr<void>> _kept;
    engine::ObjectRef _root;
    std::exception_ptr _firstError;
    /// Whether the last frame drew anything: something may still be moving.
    bool _lastFrameDrew = false;
};

}  // namespace quorvel::test
