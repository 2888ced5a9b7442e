#include "engine/qt/area_present.hpp"

#include <QOpenGLContext>
#include <string_view>

// Last: Xlib's macros would clash with the names in Qt's headers.
#include <GL/glx.h>
#include <GL/glxext.h>

namespace quorvel::engine::qt {
namespace {

constexpr std::string_view kExtension = "GLX_MESA_copy_sub_buffer";

bool Lists(std::string_view extensions, std::string_view name) {
    for (std::size_t at = extensions.find(name); at != std::string_view::npos; at = extensions.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if ((at == 0 || extensions[at - 1] == ' ') && (end == extensions.size() || extensions[end] == ' ')) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<AreaPresent> AreaPresent::ForCurrent(QOpenGLContext& context) {
    Display* display = glXGetCurrentDisplay();
    GLXContext current = glXGetCurrentContext();
    if (!display || !current || !glXGetCurrentDrawable()) {
        return std::nullopt;
    }
    int screen = 0;
    if (glXQueryContext(display, current, GLX_SCREEN, &screen) != Success) {
        return std::nullopt;
    }
    // A dispatching library may hand out an entry point for any name, so the extension must be listed too.
    const char* extensions = glXQueryExtensionsString(display, screen);
    const Entry copy = context.getProcAddress("glXCopySubBufferMESA");
    if (!extensions || !Lists(extensions, kExtension) || !copy) {
        return std::nullopt;
    }
    return AreaPresent(copy);
}

void AreaPresent::Show(int x, int y, int width, int height) const {
    // The window's drawable, as the context is current to it while a frame is presented.
    reinterpret_cast<PFNGLXCOPYSUBBUFFERMESAPROC>(_copy)(glXGetCurrentDisplay(), glXGetCurrentDrawable(), x, y, width,
                                                         height);
}

}  // namespace quorvel::engine::qt
