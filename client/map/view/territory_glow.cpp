#include "client/map/view/territory_glow.hpp"

#include <algorithm>

#include "client/map/view/map_materials.hpp"
#include "client/ui/utility/shapes.hpp"
#include "engine/scene/object.hpp"
#include "engine/world/mesh_renderer.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel::TerritoryGlow {

using namespace engine;

namespace {

/// Whether the outline runs clockwise with y up, so that its right side is inside.
bool Clockwise(std::span<const Vector2> outline) {
    float area = 0;
    for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        area += (outline[j].x - outline[i].x) * (outline[j].y + outline[i].y);
    }
    return area > 0;
}

}  // namespace

engine::Object& Create(std::span<const SVGObject* const> objects, engine::Object& parent, Vector2 offset,
                       const Color& color, float width, int renderQueue) {
    Assert::Fatal(!objects.empty(), "No objects");
    std::vector<Vector3> vertices;
    std::vector<Vector2> fades;
    std::vector<Color32> colors;
    std::vector<std::uint32_t> triangles;
    for (const SVGObject* object : objects) {
        for (const SVGObjectShape& border : object->Borders) {
            if (border.Verts.size() < 3) {
                continue;
            }
            std::vector<Vector2> outline;
            for (const Vector2 point : border.Verts) {
                outline.push_back(point - offset);
            }
            // The ring lies outside: its first vertex of each pair on the outline, the second beyond it.
            if (Clockwise(outline)) {
                std::ranges::reverse(outline);
            }
            const auto first = static_cast<std::uint32_t>(vertices.size());
            const auto ring = BuildStroke::MakeVertices(outline, width, true, 0);
            for (std::size_t i = 0; i < ring.size(); ++i) {
                vertices.push_back(ring[i]);
                fades.emplace_back(i % 2 == 0 ? 0.f : 1.f, 0);
                colors.push_back(color.ToBytes());
            }
            const auto indices = BuildStroke::MakeTriangles(static_cast<std::uint32_t>(ring.size()), first);
            triangles.insert(triangles.end(), indices.begin(), indices.end());
        }
    }
    auto mesh = std::make_shared<Mesh>("TerritoryGlow");
    mesh->SetVertices(std::move(vertices));
    mesh->SetUVs(0, std::move(fades));
    mesh->SetColors(std::move(colors));
    mesh->SetTriangles(std::move(triangles));
    Object& glow = Object::Create("TerritoryGlow", &parent);
    glow.Add<MeshRenderer>(std::move(mesh), MapMaterials::Glow()).SetRenderQueue(renderQueue);
    return glow;
}

}  // namespace quorvel::TerritoryGlow
