/*
 * Creates an OpenGL 3.3 context on Mesa's surfaceless EGL platform and binds it without a surface,
 * so drawing has to go to framebuffer objects.
 */
#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "engine/graphics/gl/context.hpp"
#include "engine/platform/window.hpp"

namespace quorvel::engine::gl {
namespace {

class HeadlessContext final : public Context {
public:
    HeadlessContext() : _display(eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)) {
        constexpr EGLint kVersion[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3, EGL_NONE};
        // EGL creates OpenGL ES contexts by default, so the API is bound first. A failure here
        // leaves `_context` empty for the check below.
        if (eglInitialize(_display, nullptr, nullptr) && eglBindAPI(EGL_OPENGL_API)) {
            _context = eglCreateContext(_display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, kVersion);
        }
        if (_context == EGL_NO_CONTEXT) {
            throw PlatformError("Drawing without a window needs Mesa's EGL driver with OpenGL 3.3.");
        }
    }

    ~HeadlessContext() override {
        // EGL puts off destroying a context while it is current, so it is released first.
        eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(_display, _context);
    }

    void MakeCurrent() override { eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _context); }

private:
    EGLDisplay _display;
    EGLContext _context = EGL_NO_CONTEXT;
};

}  // namespace

std::unique_ptr<Context> CreateHeadlessContext() {
    return std::make_unique<HeadlessContext>();
}

// Unbinds whichever EGL context the thread holds without destroying it, so `MakeCurrent` can bind
// it again.
void ReleaseHeadlessContext() {
    if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
        eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
}

}  // namespace quorvel::engine::gl
