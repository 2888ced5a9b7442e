/*
 * Makes, owns and deletes OpenGL objects, links programs from shader sources, and sets up and
 * copies between framebuffers. Names come from `Create`, and a dying `Object` only puts its name
 * on its pool's list; `DeleteAbandoned` makes the actual delete calls, so it needs the context
 * current. `Surface` builds its buffers from such objects, so replacing or releasing them frees no
 * memory before that call. The blits change the scissor test and the framebuffer bindings, which
 * callers must not expect to be kept.
 */
#include "engine/graphics/gl/objects.hpp"

#include <array>

#include "shared/foundation/core/assert.hpp"

namespace quorvel::engine::gl {
namespace {

// Both take a count, which is always 1 here; the entries for programs rely on that.
struct KindFunctions {
    void (*Generate)(GLsizei, GLuint*);
    void (*Delete)(GLsizei, const GLuint*);
};

const KindFunctions& FunctionsOf(Kind kind) {
    // Indexed by the value of `Kind`, so the rows must stay in the order of that enum.
    static const KindFunctions kFunctions[] = {
        {glGenBuffers, glDeleteBuffers},
        {glGenVertexArrays, glDeleteVertexArrays},
        {glGenTextures, glDeleteTextures},
        {glGenRenderbuffers, glDeleteRenderbuffers},
        {glGenFramebuffers, glDeleteFramebuffers},
        {[](GLsizei, GLuint* name) { *name = glCreateProgram(); },
         [](GLsizei, const GLuint* name) { glDeleteProgram(*name); }},
    };
    return kFunctions[static_cast<int>(kind)];
}

void AttachShader(GLuint program, GLenum stage, std::string_view name, std::string_view source) {
    const bool isES = GetString(GL_VERSION).starts_with("OpenGL ES");
    // The version must come first in a shader, so it is put before the source here. The copy also
    // ends in a null, which a `string_view` need not and `glShaderSource` needs when given no
    // lengths.
    const std::string text =
        (isES ? "#version 300 es\nprecision highp float;\nprecision highp sampler2DArray;\n" : "#version 330 core\n") +
        std::string(source);
    const char* lines = text.c_str();
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &lines, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);

    GLint compiled = 0;
    std::array<char, 1024> log{};
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    glGetShaderInfoLog(shader, log.size(), nullptr, log.data());
    // Only marks the shader, which lives on while attached to the program. The log has to be read
    // before, and the check comes after, so that a failure leaves no shader behind on its own.
    glDeleteShader(shader);
    Assert::Fatal(compiled, "Shader {} does not compile: {}", name, log.data());
}

}  // namespace

// Takes its argument by value and swaps, so the old name leaves with `other`, whose destructor
// notes it for deletion.
Object& Object::operator=(Object other) noexcept {
    std::swap(_pool, other._pool);
    std::swap(_kind, other._kind);
    std::swap(_name, other._name);
    return *this;
}

ObjectPool::Object::~Object() {
    // Empty for a default or moved-from object, and once the pool is gone. A move empties the weak
    // pointer but leaves the number in `_name`, so this check is what keeps a name from being
    // noted twice.
    if (const auto pool = _pool.lock()) {
        pool->_abandoned.emplace_back(_kind, _name);
    }
}

Object ObjectPool::Create(Kind kind) {
    Object object;
    // Empty unless a `shared_ptr` owns the pool, and then no name would ever be noted.
    object._pool = weak_from_this();
    object._kind = kind;
    FunctionsOf(kind).Generate(1, &object._name);
    return object;
}

void ObjectPool::DeleteAbandoned() {
    // The list is emptied before the loop, so no name is deleted twice.
    for (const auto& [kind, name] : std::exchange(_abandoned, {})) {
        FunctionsOf(kind).Delete(1, &name);
    }
}

Object LinkProgram(ObjectPool& pool, std::string_view name, std::string_view vertex, std::string_view fragment) {
    // If a stage or the link fails, unwinding destroys this and the pool deletes the program
    // later.
    Object program = pool.Create(Kind::Program);
    AttachShader(program, GL_VERTEX_SHADER, name, vertex);
    AttachShader(program, GL_FRAGMENT_SHADER, name, fragment);
    glLinkProgram(program);

    GLint linked = 0;
    std::array<char, 1024> log{};
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    glGetProgramInfoLog(program, log.size(), nullptr, log.data());
    Assert::Fatal(linked, "Shader {} does not link: {}", name, log.data());
    return program;
}

void Surface::Bind(ObjectPool& pool, const Format& format) {
    if (format == _format) {
        glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
        return;
    }
    // Set before the buffers are made, since `Attach` reads the size and samples from it.
    _format = format;
    _framebuffer = pool.Create(Kind::Framebuffer);
    // `Attach` works on the bound framebuffer, so this comes before it.
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    _color = Attach(pool, GL_COLOR_ATTACHMENT0, GL_RGBA8);
    _depth = format.HasDepth ? Attach(pool, GL_DEPTH_ATTACHMENT, GL_DEPTH_COMPONENT24) : Object();
    Assert::Fatal(glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE,
                  "Cannot draw into {} by {} pixels", format.Size.x, format.Size.y);
}

std::size_t Surface::SampleBytes() const {
    if (_format.Samples == 0) {
        return 0;
    }
    // Four bytes a sample of colour, and as many of depth, as the buffers are made.
    const std::size_t channels = _format.HasDepth ? 2 : 1;
    // For example, 1920 by 1080 with 4 samples and depth gives 4 * 2 * 4 * 1920 * 1080 =
    // 66,355,200 bytes.
    return 4 * channels * static_cast<std::size_t>(_format.Samples) * static_cast<std::size_t>(_format.Size.x) *
           static_cast<std::size_t>(_format.Size.y);
}

void Surface::Release() {
    // Without this the next `Bind` with the same format would take the early return and bind no
    // framebuffer of its own.
    _format = {};
    _depth = Object();
    _color = Object();
    _framebuffer = Object();
}

Object Surface::Attach(ObjectPool& pool, GLenum attachment, GLenum storage) const {
    Object buffer = pool.Create(Kind::Renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, buffer);
    // Zero samples gives plain storage, so one call serves both kinds of surface.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, _format.Samples, storage, _format.Size.x, _format.Size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, buffer);
    return buffer;
}

void Blit(GLuint from, GLuint to, Vector2Int size) {
    // The scissor clips blits too, so one left on would cut the copy.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, to);
}

void BlitArea(GLuint from, GLuint to, Vector2Int size, const Rect& area) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(area.X), static_cast<GLint>(area.Y), static_cast<GLsizei>(area.Width),
              static_cast<GLsizei>(area.Height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    // The same rectangle on both sides, as resolving samples asks, and only that one, so that no more is resolved.
    const Vector2Int min = glm::clamp(Vector2Int(area.Min()), Vector2Int(0), size);
    // Held to at least `min`, so an area outside the picture copies nothing rather than a flipped
    // rectangle. In 800 by 600, an area from (700, 20) to (900, 50) becomes (700, 20) to (800,
    // 50).
    const Vector2Int max = glm::clamp(Vector2Int(area.Max()), min, size);
    glBlitFramebuffer(min.x, min.y, max.x, max.y, min.x, min.y, max.x, max.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, to);
}

void BlitAt(GLuint from, GLuint to, Vector2Int size, Vector2Int at) {
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    // The two rectangles differ unless `at` is zero, which a multisampled source does not allow.
    // With `size` 200 by 80 and `at` (100, 50), it fills (100, 50) to (300, 130).
    glBlitFramebuffer(0, 0, size.x, size.y, at.x, at.y, at.x + size.x, at.y + size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, to);
}

std::string_view GetString(GLenum name) {
    const GLubyte* text = glGetString(name);
    // `glGetString` gives null on an error, from which a `string_view` must not be made.
    return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace quorvel::engine::gl
