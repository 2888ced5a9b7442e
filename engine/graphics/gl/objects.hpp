#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The ES header keeps the renderer to what both kinds of OpenGL have.
#include <GLES3/gl3.h>

#include "engine/math/rect.hpp"
#include "engine/math/vector.hpp"

namespace quorvel::engine::gl {

enum class Kind { Buffer, VertexArray, Texture, Renderbuffer, Framebuffer, Program };

/// Makes the objects of one context. A mesh or texture may die while no context is current, or after the context,
/// so its objects are only noted then and deleted at the start of the next frame.
class ObjectPool : public std::enable_shared_from_this<ObjectPool> {
public:
    /// Owns one OpenGL object.
    class Object {
    public:
        Object() = default;
        Object(Object&& other) noexcept = default;
        Object& operator=(Object other) noexcept;
        ~Object();

        operator GLuint() const { return _name; }
        bool IsFrom(const ObjectPool& pool) const { return _pool.lock().get() == &pool; }

    private:
        friend ObjectPool;

        std::weak_ptr<ObjectPool> _pool;
        Kind _kind = Kind::Buffer;
        GLuint _name = 0;
    };

    Object Create(Kind kind);
    void DeleteAbandoned();
    bool HasAbandoned() const { return !_abandoned.empty(); }

private:
    std::vector<std::pair<Kind, GLuint>> _abandoned;
};

using Object = ObjectPool::Object;

/// The sources come without a version line. Throws with the compiler's message.
Object LinkProgram(ObjectPool& pool, std::string_view name, std::string_view vertex, std::string_view fragment);

/// Something to draw into that is not the window.
class Surface {
public:
    struct Format {
        Vector2Int Size{0, 0};
        int Samples = 0;
        bool HasDepth = false;

        bool operator==(const Format&) const = default;
    };

    /// Binds it, first making it anew if its format was another.
    void Bind(ObjectPool& pool, const Format& format);
    /// Gives its memory back; the next `Bind` makes it anew.
    void Release();
    GLuint Framebuffer() const { return _framebuffer; }
    /// The bytes of its buffers' samples: none unless it is multisampled.
    std::size_t SampleBytes() const;

private:
    Object Attach(ObjectPool& pool, GLenum attachment, GLenum storage) const;

    Format _format;
    Object _framebuffer;
    Object _color;
    Object _depth;
};

/// Copies the colours, resolving samples, and leaves `to` bound.
void Blit(GLuint from, GLuint to, Vector2Int size);
/// The same, only within a rectangle of whole pixels.
void BlitArea(GLuint from, GLuint to, Vector2Int size, const Rect& area);
/// Copies all of `from`, of `size` and without samples, into `to` with its lower left corner at `at`, and leaves
/// `to` bound.
void BlitAt(GLuint from, GLuint to, Vector2Int size, Vector2Int at);

/// An offset into the bound buffer, in the form OpenGL wants it.
inline const void* BufferOffset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

std::string_view GetString(GLenum name);

}  // namespace quorvel::engine::gl
