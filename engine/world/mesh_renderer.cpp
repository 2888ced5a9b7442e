/*
 * Holds the mesh and materials that an object is drawn with, and requests a redraw when a setter
 * really changes one. Materials are shared until a renderer asks for its own copy. Lines build on
 * this by writing quads into a mesh that they create themselves.
 */
#include "engine/world/mesh_renderer.hpp"

#include "engine/scene/object.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel::engine {

void MeshRenderer::SetMesh(std::shared_ptr<engine::Mesh> mesh) {
    if (std::exchange(_mesh, mesh) != mesh) {
        Owner().RequestRedraw();
    }
}

void MeshRenderer::SetMaterials(MaterialList materials) {
    if (std::exchange(_materials, materials) != materials) {
        Owner().RequestRedraw();
    }
}

Material& MeshRenderer::OwnMaterial() {
    Assert::Fatal(!_materials.empty() && _materials.front(), "The renderer has no material");
    std::shared_ptr<Material>& first = _materials.front();
    // The weak pointer remembers which material is this renderer's copy without keeping it alive.
    // Once SetMaterials puts another in front, the two differ and the next call copies again.
    if (_ownMaterial.lock() != first) {
        _ownMaterial = first = std::make_shared<Material>(*first);
    }
    return *first;
}

void MeshRenderer::SetRenderQueue(std::optional<int> queue) {
    if (std::exchange(_renderQueue, queue) != queue) {
        Owner().RequestRedraw();
    }
}

Bounds MeshRenderer::WorldBounds() const {
    // All eight corners are needed because of rotation: two opposite corners of a square turned by
    // 45 degrees can end up on one vertical line, with no width between them.
    std::array<Vector3, 8> corners = (_mesh ? _mesh->LocalBounds() : Bounds()).Corners();
    const Matrix4 localToWorld = Transform().LocalToWorld();
    for (Vector3& corner : corners) {
        corner = TransformPoint(localToWorld, corner);
    }
    return Bounds::Around(corners);
}

std::unique_ptr<Component> MeshRenderer::Clone() const {
    auto copy = std::make_unique<MeshRenderer>(*this);
    // The clone shares the material, so it must not take it for its own copy.
    copy->_ownMaterial.reset();
    return copy;
}

LineRenderer::LineRenderer(std::shared_ptr<Material> material, float width)
    : MeshRenderer(std::make_shared<engine::Mesh>("Line"), std::move(material)), _width(width) {}

void LineRenderer::SetPositions(std::span<const Vector3> points) {
    QuadBuilder quads;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Vector3 half = (points[i] - points[i - 1]) / 2.f;
        // A segment without length in the xy plane has no direction to normalize, so it is
        // skipped.
        if (const Vector2 flat(half); flat != Vector2(0)) {
            quads.Add(points[i] - half, half, Vector3(glm::normalize(Vector2(-flat.y, flat.x)) * _width / 2.f, 0));
        }
    }
    quads.MoveInto(*Mesh());
}

}  // namespace quorvel::engine
