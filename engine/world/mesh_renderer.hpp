#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/graphics/material.hpp"
#include "engine/graphics/mesh.hpp"
#include "engine/scene/component.hpp"

namespace quorvel::engine {

/// Draws a mesh where its world object stands. Changes to the mesh or the materials show by themselves.
class MeshRenderer : public Component {
public:
    using MaterialList = std::vector<std::shared_ptr<engine::Material>>;

    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<engine::Mesh> mesh, std::shared_ptr<engine::Material> material)
        : _mesh(std::move(mesh)), _materials{std::move(material)} {}

    const std::shared_ptr<engine::Mesh>& Mesh() const { return _mesh; }
    void SetMesh(std::shared_ptr<engine::Mesh> mesh);

    /// One for each sub-mesh; the last serves for any that are left over.
    const MaterialList& Materials() const { return _materials; }
    void SetMaterials(MaterialList materials);
    void SetMaterial(std::shared_ptr<engine::Material> material) { SetMaterials({std::move(material)}); }
    /// The first material, to change for this renderer alone: the first call puts a copy in its place.
    engine::Material& OwnMaterial();

    /// Overrides the materials' queues for this renderer, so that they need not be copied for the sake of order.
    std::optional<int> RenderQueue() const { return _renderQueue; }
    void SetRenderQueue(std::optional<int> queue);

    /// The upright box around the mesh as it stands in the world.
    Bounds WorldBounds() const;

private:
    std::unique_ptr<Component> Clone() const override;

    std::shared_ptr<engine::Mesh> _mesh;
    MaterialList _materials;
    std::weak_ptr<engine::Material> _ownMaterial;
    std::optional<int> _renderQueue;
};

/// A flat ribbon through points of its object's xy plane.
class LineRenderer final : public MeshRenderer {
public:
    LineRenderer(std::shared_ptr<engine::Material> material, float width);

    void SetPositions(std::span<const Vector3> points);

private:
    float _width;
};

}  // namespace quorvel::engine
