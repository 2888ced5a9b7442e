/*
 * Builds the ground mesh of a 3D map under a parent object, taking vertices, UVs and submeshes
 * from the backing data as they stand. The pictures decide the material: with none the ground gets
 * one plain colour under the lit shader, otherwise they are decoded and joined into a single
 * texture. Bad picture data stops the build before the scene object is created, so no half-made
 * ground is left under the parent.
 */
#include "client/map/view/three_d_map_backing.hpp"

#include <cmath>

#include "engine/graphics/material.hpp"
#include "engine/graphics/texture.hpp"
#include "engine/scene/object.hpp"
#include "engine/ui/theme.hpp"
#include "engine/world/mesh_renderer.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/logging.hpp"

namespace quorvel::ThreeDMapBacking {

using namespace engine;

namespace {

/// Ground without a picture.
constexpr Color kPlainGround = Theme::kPlainGround;

/// The tiles side by side in one picture, the first at the top left.
Bitmap Stitch(const std::vector<Bytes>& images) {
    // The count must be 1, 4 or 9. Five images round to a side of 2, and 2 * 2 is not 5, so they
    // are refused; sixteen give 4, which is over the limit. An empty list would pass this check,
    // so the caller must handle it first.
    const auto side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(images.size()))));
    Assert::Fatal(side * side == static_cast<int>(images.size()) && side <= 3, "{} images", images.size());
    std::vector<Bitmap> tiles;
    for (const Bytes& image : images) {
        auto tile = Bitmap::Decode(image);
        Assert::Fatal(tile.has_value(), "A picture of the ground cannot be read");
        tiles.push_back(std::move(*tile));
    }
    if (side == 1) {
        return std::move(tiles.front());
    }
    const Vector2Int size = tiles.front().Size();
    Bitmap whole(size * side);
    // With side 2, image 1 lands at (size.x, size.y), the top right, and image 2 at (0, 0), the
    // bottom left.
    for (int i = 0; i < static_cast<int>(tiles.size()); ++i) {
        // The first tile sets the cell size; others are scaled to it so that the grid has no gaps
        // or overlaps.
        const Bitmap tile = tiles[static_cast<std::size_t>(i)].Size() == size
                                ? tiles[static_cast<std::size_t>(i)]
                                : tiles[static_cast<std::size_t>(i)].Scaled(size);
        // Bitmaps count rows from the bottom, so the top row of tiles goes highest.
        whole.Paste(tile, {size.x * (i % side), size.y * (side - 1 - i / side)});
    }
    return whole;
}

}  // namespace

engine::Object& Create(const ThreeDMapBackingData& backing, Vector2 visionSize, engine::Object& parent) {
    LoggingVM::Log("ThreeDMapBacking", "visionSize=({}, {}) images={}", visionSize.x, visionSize.y,
                   backing.ImageOpt.size());
    auto mesh = std::make_shared<Mesh>("ThreeDMapBacking");
    mesh->SetVertices(backing.Mesh.Vertices);
    mesh->SetUVs(0, backing.Mesh.UV0);
    // One normal for each vertex, all facing negative z.
    mesh->SetNormals(std::vector<Vector3>(backing.Mesh.Vertices.size(), Vector3(0, 0, -1)));
    for (std::size_t i = 0; i < backing.Mesh.SubMeshes.size(); ++i) {
        mesh->SetTriangles(backing.Mesh.SubMeshes[i], static_cast<int>(i));
    }
    std::shared_ptr<Material> material;
    if (backing.ImageOpt.empty()) {
        material = std::make_shared<Material>(kLitShader, MaterialOptions{.Blend = BlendMode::Opaque});
        material->SetColor(kPlainGround);
    } else {
        material = std::make_shared<Material>(kTextureShader, MaterialOptions{.Blend = BlendMode::Opaque});
        material->SetTexture("_MainTex", std::make_shared<Texture>(Stitch(backing.ImageOpt)));
    }
    material->SetRenderQueue(kOpaqueQueue);
    Object& object = Object::Create("ThreeDMapBacking", &parent);
    object.Add<MeshRenderer>(std::move(mesh), std::move(material));
    return object;
}

}  // namespace quorvel::ThreeDMapBacking
