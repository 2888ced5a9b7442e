/*
 * Moves the vertices of existing meshes to show another heightmap height. Construction measures
 * how far each vertex stands off its resting depth and turns that into a share of a reference
 * height. UpdateTo then computes depths from rest and share, not from the current depth, so
 * repeated calls do not add up. A mesh must therefore still have its tessellated depths when its
 * preview is constructed.
 */
#include "client/map/authoring/displacement_previews.hpp"

#include <algorithm>
#include <ranges>
#include <span>
#include <stdexcept>

#include "client/map/vision/three_d/relief.hpp"

namespace quorvel {
namespace {

using Displaced = std::vector<DisplacedVertex>;

float RestingZ(bool isStroke) {
    return isStroke ? kStrokeZ : 0;
}

void Record(const engine::Mesh& mesh, int first, int count, bool isStroke, Displaced& displaced) {
    for (int index = first; index < first + count; ++index) {
        // Lift grows as z falls: a fill vertex at z -4 has a lift of 4. Fill vertices below rest
        // are left out, while a stroke vertex counts when it is off kStrokeZ either way.
        const float lift = RestingZ(isStroke) - mesh.Vertices().at(index).z;
        if (isStroke ? lift != 0 : lift > 0) {
            // Percent holds the raw lift until Normalize divides it.
            displaced.push_back({index, isStroke, lift});
        }
    }
}

/// Turns the recorded lifts into fractions.
void Normalize(std::span<Displaced> lists, std::optional<float> referenceHeight) {
    float reference = referenceHeight.value_or(0);
    if (reference == 0) {
        // The maximum runs over all lists together, so layers keep their heights relative to each
        // other. Lifts of 2 and 4 become 0.5 and 1, and a height of 10 then puts fill vertices at
        // -5 and -10.
        for (const DisplacedVertex& vertex : lists | std::views::join) {
            reference = std::max(reference, vertex.Percent);
        }
    }
    for (Displaced& list : lists) {
        // Avoids dividing by 0. The list is emptied but stays in place, because UpdateTo pairs
        // lists with layers by index.
        if (reference == 0) {
            list.clear();
        }
        for (DisplacedVertex& vertex : list) {
            vertex.Percent /= reference;
        }
    }
}

/// Gives the least z of the fill vertices that it moved, if it moved any.
std::optional<float> Displace(engine::Mesh& mesh, const Displaced& displaced, float height) {
    std::optional<float> lowestZ;
    const std::span<engine::Vector3> vertices = mesh.EditVertices();
    for (const auto& [index, isStroke, percent] : displaced) {
        const float z = vertices[index].z = RestingZ(isStroke) - percent * height;
        if (!isStroke) {
            lowestZ = std::min(z, lowestZ.value_or(z));
        }
    }
    return lowestZ;
}

}  // namespace

PreviewHeightmapDisplacement::PreviewHeightmapDisplacement(std::vector<Layer> layers,
                                                           std::optional<float> referenceHeight,
                                                           std::function<void()> repositionArmyNumbers)
    : _layers(std::move(layers)), _repositionArmyNumbers(std::move(repositionArmyNumbers)) {
    for (const Layer& layer : _layers) {
        Displaced& displaced = _verts.emplace_back();
        Record(*layer.Mesh, layer.Object.fillVertexStart, layer.Object.fillVertexCount, false, displaced);
        Record(*layer.Mesh, layer.Object.strokeVertexStart, layer.Object.strokeVertexCount, true, displaced);
    }
    Normalize(_verts, referenceHeight);
}

void PreviewHeightmapDisplacement::UpdateTo(float newDisplacement) const {
    for (std::size_t i = 0; i < _layers.size(); ++i) {
        if (const std::optional<float> lowestZ = Displace(*_layers[i].Mesh, _verts[i], newDisplacement)) {
            _layers[i].SetLowestZ(*lowestZ);
        }
        _layers[i].Mesh->RecalculateNormals();
    }
    // Runs once, after the last layer has its new depths.
    _repositionArmyNumbers();
}

PreviewBackgroundHeightmapDisplacement::PreviewBackgroundHeightmapDisplacement(std::shared_ptr<engine::Mesh> slabOpt,
                                                                               std::optional<float> referenceHeight)
    : _mesh(std::move(slabOpt)) {
    if (!_mesh) {
        throw std::runtime_error("No backing");
    }
    // The whole slab counts as fill, so its rest is z 0.
    Record(*_mesh, 0, _mesh->VertexCount(), false, _verts);
    Normalize({&_verts, 1}, referenceHeight);
}

void PreviewBackgroundHeightmapDisplacement::UpdateTo(float newDisplacement) const {
    Displace(*_mesh, _verts, newDisplacement);
}

}  // namespace quorvel
