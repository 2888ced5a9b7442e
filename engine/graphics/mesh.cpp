#include "engine/graphics/mesh.hpp"

#include <utility>

#include "shared/foundation/core/assert.hpp"

namespace quorvel::engine {

Mesh::Channel UVChannel(int channel) {
    Assert::Fatal(channel >= 0 && channel < Mesh::kUVChannels, "No texture coordinate channel {}", channel);
    return static_cast<Mesh::Channel>(static_cast<int>(Mesh::Channel::UV0) + channel);
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    _vertices = std::move(vertices);
    Touch(Channel::Vertices);
}

void Mesh::SetColors(std::vector<Color32> colors) {
    _colors = std::move(colors);
    Touch(Channel::Colors);
}

void Mesh::SetNormals(std::vector<Vector3> normals) {
    _normals = std::move(normals);
    Touch(Channel::Normals);
}

void Mesh::SetUVs(int channel, std::vector<Vector2> uvs) {
    Touch(UVChannel(channel));
    _uvs[channel] = std::move(uvs);
}

void Mesh::SetTriangles(std::vector<std::uint32_t> indices, int subMesh) {
    Assert::Fatal(subMesh >= 0 && indices.size() % 3 == 0, "Bad triangles for sub-mesh {}", subMesh);
    if (subMesh >= SubMeshCount()) {
        _subMeshes.resize(subMesh + 1);
    }
    _subMeshes[subMesh] = std::move(indices);
    Touch(Channel::Triangles);
}

void Mesh::Clear() {
    SetVertices({});
    _colors.clear();
    _normals.clear();
    _uvs = {};
    _subMeshes.clear();
    _revisions.fill(Revision());
}

std::span<Vector3> Mesh::EditVertices() {
    Touch(Channel::Vertices);
    return _vertices;
}

std::span<Color32> Mesh::EditColors() {
    Touch(Channel::Colors);
    return _colors;
}

std::span<Vector2> Mesh::EditUVs(int channel) {
    Touch(UVChannel(channel));
    return _uvs[channel];
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> normals(_vertices.size(), Vector3(0));
    for (const std::vector<std::uint32_t>& indices : _subMeshes) {
        for (std::size_t i = 0; i < indices.size(); i += 3) {
            const Vector3 corner = _vertices.at(indices[i]);
            const Vector3 face =
                glm::cross(_vertices.at(indices[i + 1]) - corner, _vertices.at(indices[i + 2]) - corner);
            for (std::size_t k = i; k < i + 3; ++k) {
                normals[indices[k]] += face;
            }
        }
    }
    for (Vector3& normal : normals) {
        normal = glm::dot(normal, normal) > 0 ? glm::normalize(normal) : Vector3(0, 0, -1);
    }
    SetNormals(std::move(normals));
}

const Bounds& Mesh::LocalBounds() const {
    if (!_bounds) {
        _bounds = Bounds::Around(_vertices);
    }
    return *_bounds;
}

void Mesh::Touch(Channel channel) {
    _revisions[static_cast<std::size_t>(channel)] = MarkChanged();
    if (channel == Channel::Vertices) {
        _bounds.reset();
    }
}

void QuadBuilder::Add(Vector3 center, Vector3 right, Vector3 up, Color32 color) {
    const auto first = static_cast<std::uint32_t>(Vertices.size());
    Triangles.insert(Triangles.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    for (const Vector2 uv : {Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)}) {
        Vertices.push_back(center + right * (2 * uv.x - 1) + up * (2 * uv.y - 1));
        UVs.push_back(uv);
        Colors.push_back(color);
    }
}

void QuadBuilder::MoveInto(Mesh& mesh) {
    mesh.SetVertices(std::move(Vertices));
    mesh.SetUVs(0, std::move(UVs));
    mesh.SetColors(std::move(Colors));
    mesh.SetTriangles(std::move(Triangles));
}

}  // namespace quorvel::engine
