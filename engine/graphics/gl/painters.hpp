#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/graphics/frame.hpp"
#include "engine/graphics/gl/objects.hpp"
#include "engine/graphics/opaque_cover.hpp"

namespace quorvel::engine {
struct Shader;
}

namespace quorvel::engine::gl {

/// Clears the colours of the bound framebuffer, within the scissor.
void ClearTo(const Color& color);

/// Draws the interface over what the bound framebuffer holds.
class InterfacePainter {
public:
    explicit InterfacePainter(ObjectPool& pool);

    /// With `within`, only the pixels inside it are drawn, and with `cover` as well, only from there on.
    void Paint(const DrawList& list, Vector2Int size, const std::optional<Rect>& within = std::nullopt,
               const std::optional<OpaqueCover>& cover = std::nullopt);

private:
    /// The batches of `list` that reach into `within`, from `cover` on, each with only the triangles that do, as
    /// indices into `_indicesWithin`.
    std::span<const DrawList::Batch> TrianglesWithin(const DrawList& list, const Rect& within,
                                                     const std::optional<OpaqueCover>& cover);

    ObjectPool& _pool;
    Object _plain;
    Object _textured;
    Object _vertexArray;
    Object _vertices;
    Object _indices;
    /// The bytes that the stores of the two buffers hold.
    std::size_t _vertexRoom = 0;
    std::size_t _indexRoom = 0;
    std::vector<std::uint32_t> _indicesWithin;
    std::vector<DrawList::Batch> _batchesWithin;
    /// The size last given to the programs.
    Vector2Int _programSize{-1};
};

/// Draws what a camera sees into the bound framebuffer.
class WorldPainter {
public:
    explicit WorldPainter(ObjectPool& pool);

    /// `backdrop` shows through a background that is not opaque. With `within`, only the pixels inside it are drawn.
    /// The bound framebuffer holds the picture of `size` from `origin` on, in its pixels, such as a part of it alone.
    void Paint(const WorldPass& pass, Vector2Int size, const Color& backdrop,
               const std::optional<Rect>& within = std::nullopt, Vector2Int origin = {0, 0});
    /// Lets the linked programs go, with the code compiled for them; the next world drawn links them again.
    void ForgetPrograms() { _programs.clear(); }

private:
    struct Property {
        std::string Name;
        GLint Location = -1;
        GLenum Type = GL_FLOAT;
    };

    struct Program {
        Object Name;
        GLint LocalToClip = -1;
        GLint LocalToWorld = -1;
        GLint LightDirection = -1;
        GLint LightColor = -1;
        std::vector<Property> Properties;
    };

    const Program& ProgramFor(const Material& material);
    const Program& UseMaterial(const Material& material, const WorldPass& pass);
    void SetProperties(const Program& program, const Material& material);

    ObjectPool& _pool;
    /// By shader and whether it is drawn opaque.
    std::map<std::pair<const Shader*, bool>, Program> _programs;
    Texture _white;
    std::shared_ptr<Texture> _whiteLayers;
};

}  // namespace quorvel::engine::gl
