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

}  // namespace quorvel::engine::gl
