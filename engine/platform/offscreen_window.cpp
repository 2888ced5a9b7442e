#include "engine/platform/offscreen_window.hpp"

#include <utility>

#include "engine/graphics/graphics.hpp"
#include "engine/platform/main_thread.hpp"

namespace quorvel::engine {

void OffscreenWindow::Resize(const ScreenInfo& screen) {
    _screen = screen;
    Send(WindowEvent::Resized);
}

void OffscreenWindow::SetWindowedSize(Vector2Int size) {
    _fullScreen = false;
    ScreenInfo screen = _screen;
    screen.Size = {static_cast<int>(static_cast<float>(size.x) * screen.Scale),
                   static_cast<int>(static_cast<float>(size.y) * screen.Scale)};
    Resize(screen);
}

std::vector<PlatformEvent> OffscreenWindow::WaitForEvents(std::chrono::milliseconds timeout) {
    MainThread::Wait(_events.empty() ? timeout : std::chrono::milliseconds(0));
    return std::exchange(_events, {});
}

Bitmap OffscreenWindow::Capture(const Frame& frame) {
    return Graphics::Capture(frame, _screen.Size);
}

}  // namespace quorvel::engine
