#pragma once

#include <gtest/gtest.h>

#include "engine/graphics/bitmap.hpp"
#include "engine/graphics/frame.hpp"
#include "engine/graphics/gl/objects.hpp"
#include "engine/graphics/gl/renderer.hpp"

namespace quorvel::engine {

/// A framebuffer of a test's own that keeps its picture between frames, as a window's does on X.
class KeptFramebuffer {
public:
    KeptFramebuffer(gl::Renderer& renderer, Vector2Int size) : _renderer(renderer), _size(size) {
        _renderer.Present(Frame{}, 0, _size);  // makes the context current
        glGenFramebuffers(1, &_framebuffer);
        glGenRenderbuffers(1, &_colour);
        glBindRenderbuffer(GL_RENDERBUFFER, _colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, _size.x, _size.y);
        glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _colour);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    }

    KeptFramebuffer(const KeptFramebuffer&) = delete;
    KeptFramebuffer& operator=(const KeptFramebuffer&) = delete;

    ~KeptFramebuffer() {
        glDeleteFramebuffers(1, &_framebuffer);
        glDeleteRenderbuffers(1, &_colour);
    }

    /// Presents `frame`, promising that the picture was kept, or not.
    gl::Presented Present(const Frame& frame, bool keepsPicture = true) {
        return _renderer.Present(frame, _framebuffer, _size, keepsPicture);
    }

    /// Paints a white mark over what was presented, which a frame drawn only where it changed leaves as it is.
    void Mark(Vector2Int corner, Vector2Int size) {
        glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
        glEnable(GL_SCISSOR_TEST);
        glScissor(corner.x, corner.y, size.x, size.y);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }

    Bitmap Shown() const {
        Bitmap shown(_size);
        glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
        glReadPixels(0, 0, _size.x, _size.y, GL_RGBA, GL_UNSIGNED_BYTE, shown.Pixels().data());
        return shown;
    }

private:
    gl::Renderer& _renderer;
    Vector2Int _size;
    GLuint _framebuffer = 0;
    GLuint _colour = 0;
};

}  // namespace quorvel::engine
