#pragma once

#include <memory>

namespace quorvel::engine::gl {

/// An OpenGL 3.3 or OpenGL ES 3.0 context.
class Context {
public:
    virtual ~Context() = default;
    virtual void MakeCurrent() = 0;
};

/// A context that needs no display. Throws PlatformError.
std::unique_ptr<Context> CreateHeadlessContext();
/// A thread can hold one current context, and a display's driver makes none current while one without a display is:
/// a window that opens after something was drawn headless takes the thread back with this first.
void ReleaseHeadlessContext();

}  // namespace quorvel::engine::gl
