#pragma once

#include <optional>

class QOpenGLContext;

namespace quorvel::engine::qt {

/// Shows part of the back buffer of the current window, leaving the rest of the window as it was, where the driver
/// offers that: a software renderer then hands the display server the few pixels of a frame that changed rather than
/// the whole window.
class AreaPresent {
public:
    /// None where the driver cannot; the context must be current to the window.
    static std::optional<AreaPresent> ForCurrent(QOpenGLContext& context);

    /// From the lower left corner, as the framebuffer counts. The back buffer keeps its picture.
    void Show(int x, int y, int width, int height) const;

private:
    using Entry = void (*)();

    explicit AreaPresent(Entry copy) : _copy(copy) {}

    /// The driver's copy of part of the back buffer.
    Entry _copy;
};

}  // namespace quorvel::engine::qt
