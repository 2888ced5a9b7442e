#pragma once

#include <memory>

class QOpenGLContext;

namespace quorvel::engine::qt {

/// Shows part of the back buffer of the current window, leaving the rest of the window as it was, where the driver
/// offers that: a software renderer then hands the display server the few pixels of a frame that changed rather than
/// the whole window.
class AreaPresent {
public:
    /// None where the driver cannot; the context must be current to the window.
    static std::unique_ptr<AreaPresent> ForCurrent(QOpenGLContext& context);

    virtual ~AreaPresent() = default;

    /// From the lower left corner, as the framebuffer counts. The back buffer keeps its picture.
    virtual void Show(int x, int y, int width, int height) = 0;
};

}  // namespace quorvel::engine::qt
