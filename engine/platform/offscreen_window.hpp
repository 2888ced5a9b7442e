#pragma once

#include "engine/platform/window.hpp"

namespace quorvel::engine {

/// A window for tests and tools that needs no display. Presenting only counts; OpenGL starts with the first capture.
class OffscreenWindow final : public Window {
public:
    explicit OffscreenWindow(const ScreenInfo& screen = {}) : _screen(screen) {}

    /// Queues an event for the next WaitForEvents.
    void Send(PlatformEvent event) { _events.push_back(std::move(event)); }
    void Resize(const ScreenInfo& screen);

    int PresentedFrames() const { return _presentedFrames; }
    /// Nothing while a picture is the cursor.
    std::optional<CursorShape> Cursor() const { return _cursor; }
    const std::optional<TextInputState>& TextInput() const { return _textInput; }

    ScreenInfo Screen() const override { return _screen; }
    std::vector<PlatformEvent> WaitForEvents(std::chrono::milliseconds timeout) override;
    void Present(const Frame&) override { ++_presentedFrames; }
    Bitmap Capture(const Frame& frame) override;
    void SetCursor(CursorShape shape) override { _cursor = shape; }
    void SetCursor(const Bitmap&, Vector2Int) override { _cursor.reset(); }
    void SetTextInput(const std::optional<TextInputState>& state) override { _textInput = state; }
    void SetFullScreen(bool fullScreen) override { _fullScreen = fullScreen; }
    bool IsFullScreen() const override { return _fullScreen; }
    void SetWindowedSize(Vector2Int size) override;

private:
    ScreenInfo _screen;
    std::vector<PlatformEvent> _events;
    int _presentedFrames = 0;
    std::optional<CursorShape> _cursor = CursorShape::Arrow;
    std::optional<TextInputState> _textInput;
    bool _fullScreen = false;
};

}  // namespace quorvel::engine
