#include <cstddef>
#include <span>
#include <utility>

#include "engine/graphics/gl/painters.hpp"
#include "engine/graphics/gl/uploads.hpp"

namespace quorvel::engine::gl {
namespace {

constexpr std::string_view kVertexShader = R"(
    layout(location = 0) in vec2 aPosition;
    layout(location = 1) in vec2 aUV;
    layout(location = 2) in vec4 aTint;
    uniform vec2 uSize;
    out vec2 vUV;
    out vec4 vTint;
    void main() {
        gl_Position = vec4(aPosition / uSize * 2.0 - 1.0, 0.0, 1.0);
        vUV = aUV;
        vTint = vec4(aTint.rgb * aTint.a, aTint.a);
    }
)";

constexpr std::string_view kPlainShader = R"(
    in vec4 vTint;
    out vec4 oColor;
    void main() { oColor = vTint; }
)";

// A far negative u is DrawList::kNoTexture.
constexpr std::string_view kTexturedShader = R"(
    uniform sampler2D uTexture;
    in vec2 vUV;
    in vec4 vTint;
    out vec4 oColor;
    void main() { oColor = vTint * max(texture(uTexture, vUV), step(vUV.x, -500000.0)); }
)";

void DescribeAttribute(GLuint location, GLint count, GLenum type, std::size_t offset) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, count, type, type != GL_FLOAT, sizeof(UIVertex), BufferOffset(offset));
}

/// Into the bound buffer, in the room that it has while that is enough and not many times too much: a software
/// renderer makes every new store of a buffer afresh, page by page, so a frame like the last, such as a counter's
/// once a second, writes over the one it has.
void Upload(GLenum target, std::span<const std::byte> bytes, std::size_t& room) {
    if (bytes.size() > room || bytes.size() * 4 < room) {
        room = bytes.size() + bytes.size() / 4;
        glBufferData(target, static_cast<GLsizeiptr>(room), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes.size()), bytes.data());
}

}  // namespace

InterfacePainter::InterfacePainter(ObjectPool& pool)
    : _pool(pool),
      _plain(LinkProgram(pool, "Plain", kVertexShader, kPlainShader)),
      _textured(LinkProgram(pool, "Textured", kVertexShader, kTexturedShader)),
      _vertexArray(pool.Create(Kind::VertexArray)),
      _vertices(pool.Create(Kind::Buffer)),
      _indices(pool.Create(Kind::Buffer)) {
    glBindVertexArray(_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, _vertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indices);
    DescribeAttribute(0, 2, GL_FLOAT, offsetof(UIVertex, Position));
    DescribeAttribute(1, 2, GL_FLOAT, offsetof(UIVertex, UV));
    DescribeAttribute(2, 4, GL_UNSIGNED_BYTE, offsetof(UIVertex, Tint));
}

void InterfacePainter::Paint(const DrawList& list, Vector2Int size, const std::optional<Rect>& within,
                             const std::optional<OpaqueCover>& cover) {
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    if (std::exchange(_programSize, size) != size) {
        for (const Object* program : {&_plain, &_textured}) {
            glUseProgram(*program);
            glUniform2f(glGetUniformLocation(*program, "uSize"), size.x, size.y);
        }
    }

    glBindVertexArray(_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, _vertices);
    Upload(GL_ARRAY_BUFFER, std::as_bytes(list.Vertices()), _vertexRoom);
    const std::span<const DrawList::Batch> batches = within ? TrianglesWithin(list, *within, cover) : list.Batches();
    Upload(GL_ELEMENT_ARRAY_BUFFER,
           std::as_bytes(within ? std::span<const std::uint32_t>(_indicesWithin) : list.Indices()), _indexRoom);

    // A frame drawn again within a small area skips the batches outside it, and each state is set only when it
    // changes: a software renderer pays for every call. A texture left unbound keeps its changed rows until it is
    // bound again.
    GLuint program = 0;
    const Texture* texture = nullptr;
    std::optional<Rect> scissor;
    for (const DrawList::Batch& batch : batches) {
        const Rect clip = within ? batch.Clip.Intersection(*within) : batch.Clip;
        if (clip.IsEmpty() || batch.IndexCount == 0) {
            continue;
        }
        const GLuint wanted = batch.Source ? _textured : _plain;
        if (std::exchange(program, wanted) != wanted) {
            glUseProgram(wanted);
        }
        if (batch.Source && std::exchange(texture, batch.Source.get()) != batch.Source.get()) {
            BindTexture(_pool, *batch.Source);
        }
        if (std::exchange(scissor, clip) != clip) {
            glScissor(clip.X, clip.Y, clip.Width, clip.Height);
        }
        glDrawElements(GL_TRIANGLES, batch.IndexCount, GL_UNSIGNED_INT,
                       BufferOffset(batch.FirstIndex * sizeof(GLuint)));
    }
    glDisable(GL_SCISSOR_TEST);
    // They hold their textures, which must not outlive the frame on their account.
    _batchesWithin.clear();
}

std::span<const DrawList::Batch> InterfacePainter::TrianglesWithin(const DrawList& list, const Rect& within,
                                                                   const std::optional<OpaqueCover>& cover) {
    // A software renderer shades and bins every triangle that it is given before the scissor drops its pixels, so a
    // counter drawn again over a screen of text would cost the whole screen's triangles. Those whose box, with the
    // pixel that smoothing may touch around it, misses the area give it no pixel and are left out, as is all that an
    // opaque cover hides.
    _indicesWithin.clear();
    _batchesWithin.clear();
    const std::span<const UIVertex> vertices = list.Vertices();
    const std::span<const std::uint32_t> indices = list.Indices();
    const std::span<const DrawList::Batch> batches = list.Batches().subspan(cover ? cover->Batch : 0);
    for (const DrawList::Batch& batch : batches) {
        const Rect clip = batch.Clip.Intersection(within);
        if (clip.IsEmpty()) {
            continue;
        }
        DrawList::Batch& kept = _batchesWithin.emplace_back(batch);
        kept.FirstIndex = static_cast<std::uint32_t>(_indicesWithin.size());
        const std::uint32_t end = batch.FirstIndex + batch.IndexCount;
        const bool isCovered = cover && &batch == batches.data();
        for (std::uint32_t at = isCovered ? cover->FirstIndex : batch.FirstIndex; at + 3 <= end; at += 3) {
            const Vector2 a = vertices[indices[at]].Position;
            const Vector2 b = vertices[indices[at + 1]].Position;
            const Vector2 c = vertices[indices[at + 2]].Position;
            const Rect box = Rect::FromMinMax(glm::min(a, glm::min(b, c)), glm::max(a, glm::max(b, c))).Expanded(1);
            if (!box.Intersection(clip).IsEmpty()) {
                _indicesWithin.insert(_indicesWithin.end(), {indices[at], indices[at + 1], indices[at + 2]});
            }
        }
        kept.IndexCount = static_cast<std::uint32_t>(_indicesWithin.size()) - kept.FirstIndex;
    }
    return _batchesWithin;
}

}  // namespace quorvel::engine::gl
