#pragma once

#include <cstdint>

#include "engine/graphics/gl/objects.hpp"

namespace quorvel::engine {
class Mesh;
class Texture;
}  // namespace quorvel::engine

namespace quorvel::engine::gl {

/// `GL_TEXTURE_2D_ARRAY` for a layered texture, else `GL_TEXTURE_2D`.
GLenum TargetOf(const Texture& texture);

/// Binds the texture to the active unit, uploading what changed. On the device alpha is multiplied into the colours,
/// so that filtering does not bleed the colour of transparent pixels.
GLuint BindTexture(ObjectPool& pool, const Texture& texture);

/// Begins a new use of the textures: those bound from now on count as used in it. Returns its number.
std::uint64_t NextUse();
/// Lets go the copies on this device of redrawable textures not bound since the use `usedSince`: they are drawn and
/// uploaded again should they be shown once more.
void ForgetUnusedPictures(const ObjectPool& pool, std::uint64_t usedSince);

/// Draws with the current program, uploading what changed. Attribute locations are the numbers of `Mesh::Channel`.
void DrawSubMesh(ObjectPool& pool, const Mesh& mesh, int subMesh);

}  // namespace quorvel::engine::gl
