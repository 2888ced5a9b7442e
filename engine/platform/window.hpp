#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/graphics/bitmap.hpp"
#include "engine/math/rect.hpp"
#include "engine/platform/events.hpp"

namespace quorvel::engine {

struct Frame;

/// There is no display or no usable OpenGL. The message is one line, fit to show to the user.
class PlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ScreenInfo {
    /// Of the window, in physical pixels.
    Vector2Int Size{1280, 800};
    /// Physical pixels to one logical pixel.
    float Scale = 1;
    /// 0 when unknown.
    float Dpi = 96;
    /// Physical pixels that notches and system bars cover.
    Insets Unsafe;

    bool operator==(const ScreenInfo&) const = default;
};

enum class CursorShape {
    Arrow,
    Hand,
    Text,
    Move,
    ResizeHorizontal,
    ResizeVertical,
    ResizeDiagonal,
    Crosshair,
    Busy,
    Forbidden
};

/// What an input method or on-screen keyboard needs to know of the focused text field.
struct TextInputState {
    /// In the window's physical pixels.
    Rect Caret;
    bool Password = false;
    bool Numeric = false;
    bool MultiLine = false;

    bool operator==(const TextInputState&) const = default;
};

struct WindowOptions {
    std::string Title;
    /// In logical pixels.
    Vector2Int Size{1280, 800};
    Vector2Int MinimumSize{320, 320};
    std::string IconSvg;
    /// The threads that a software renderer draws on; 0 leaves the choice to `DrawingThreadsFor`. A renderer's own
    /// setting in the environment, where there is one, comes first. A graphics card takes no notice.
    int DrawingThreads = 0;
};

/// The threads that a software renderer should draw a window of `size` on with `cores` to spare: one for each
/// 720 by 720 pixels, at least one and at most the cores. Each thread is woken for every frame, however little of the
/// window it changes, so a window at rest whose counters tick pays for every thread; a frame that covers the window
/// shares its pixels among them.
int DrawingThreadsFor(Vector2Int size, int cores);

/// Where frames are shown and input comes from. The caller owns the loop, so nothing it throws crosses the toolkit.
class Window {
public:
    /// Opens the real window; call it before any text is laid out. Throws PlatformError.
    static std::unique_ptr<Window> Open(const WindowOptions& options);
    /// Starts what every window needs on the user's display, so that a program that lays out text before its first
    /// window opens, or between windows, can still open them. Throws PlatformError.
    static void UseDisplay();

    virtual ~Window() = default;

    virtual ScreenInfo Screen() const = 0;
    /// Serves the system and the network, and returns what happened since the last call. With nothing to report it
    /// sleeps until there is, or until MainThread::Post is called, or for `timeout` at most.
    virtual std::vector<PlatformEvent> WaitForEvents(std::chrono::milliseconds timeout) = 0;
    virtual void Present(const Frame& frame) = 0;
    /// Whether what is presented reaches the screen: not before a new window has first been shown.
    virtual bool IsExposed() const { return true; }
    /// Throws PlatformError once the window has found that it cannot draw, which a window that starts its graphics
    /// beside the rest of the program learns only after it opened.
    virtual void ThrowIfUnusable() const {}
    /// Gives back what the graphics device held for meshes and textures that have died since the last frame.
    virtual void ReleaseAbandoned() {}
    /// The frame loop is about to sleep for a while: gives back what only drawing needs, keeping what is shown.
    virtual void Rest() {}
    /// Draws the frame aside and reads it back.
    virtual Bitmap Capture(const Frame& frame) = 0;

    virtual void SetCursor(CursorShape shape) = 0;
    /// The hot spot counts from the picture's top left corner.
    virtual void SetCursor(const Bitmap& picture, Vector2Int hotSpot) = 0;
    /// Nothing while no text field has the focus.
    virtual void SetTextInput(const std::optional<TextInputState>& state) = 0;
    virtual void SetFullScreen(bool fullScreen) = 0;
    virtual bool IsFullScreen() const = 0;
    /// Leaves full screen and gives the window this size, in logical pixels.
    virtual void SetWindowedSize(Vector2Int size) = 0;
};

}  // namespace quorvel::engine
