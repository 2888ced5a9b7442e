#include "client/map/view/territory_glow.hpp"

#include <algorithm>

#include <glm/geometric.hpp>

#include "client/map/view/map_materials.hpp"
#include "client/ui/utility/shapes.hpp"
#include "engine/scene/object.hpp"
#include "engine/world/mesh_renderer.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel::TerritoryGlow {

using namespace engine;

namespace {

/// How far, as a share of the band's width, the inner edge of the glow may cut across a notch of the coast.
constexpr float kNotchTolerance = 0.15f;

/// Whether the outline runs clockwise with y up, so that its right side is inside.
bool Clockwise(std::span<const Vector2> outline) {
    float area = 0;
    for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        area += (outline[j].x - outline[i].x) * (outline[j].y + outline[i].y);
    }
    return area > 0;
}

float DistanceToSegment(Vector2 point, Vector2 from, Vector2 to) {
    const Vector2 along = to - from;
    const float length = glm::dot(along, along);
    const float t = length > 0 ? std::clamp(glm::dot(point - from, along) / length, 0.f, 1.f) : 0.f;
    return glm::length(point - (from + t * along));
}

/// Douglas and Peucker's simplification of the open run from `first` to `last`, which are kept.
void KeepFarPoints(std::span<const Vector2> points, std::size_t first, std::size_t last, float tolerance,
                   std::vector<bool>& kept) {
    float farthest = 0;
    std::size_t index = first;
    for (std::size_t i = first + 1; i < last; ++i) {
        if (const float distance = DistanceToSegment(points[i], points[first], points[last]); distance > farthest) {
            farthest = distance;
            index = i;
        }
    }
    if (farthest > tolerance) {
        kept[index] = true;
        KeepFarPoints(points, first, index, tolerance, kept);
        KeepFarPoints(points, index, last, tolerance, kept);
    }
}

/// The outline without the notches that are narrow beside the band: a glow fills them, as light would.
std::vector<Vector2> WithoutNotches(const std::vector<Vector2>& outline, float tolerance) {
    const std::size_t count = outline.size();
    std::vector<Vector2> closed = outline;
    closed.push_back(outline.front());
    std::vector<bool> kept(count + 1, false);
    kept[0] = kept[count / 2] = kept[count] = true;
    KeepFarPoints(closed, 0, count / 2, tolerance, kept);
    KeepFarPoints(closed, count / 2, count, tolerance, kept);
    std::vector<Vector2> simplified;
    for (std::size_t i = 0; i < count; ++i) {
        if (kept[i]) {
            simplified.push_back(outline[i]);
        }
    }
    return simplified.size() >= 3 ? simplified : outline;
}

/// Turns each outer point of the ring so that it leaves the outline along the mean of the directions within a band's
/// width on either side. Where a coast bends inwards the plain corner directions cross within the band and fold its
/// triangles over one another, which shows as bright facets; averaged over that distance they no longer meet inside it.
void SmoothOuterEdge(std::span<const Vector2> outline, std::vector<Vector3>& ring, float width) {
    const std::size_t count = outline.size();
    std::vector<Vector2> directions(count);
    for (std::size_t i = 0; i < count; ++i) {
        directions[i] = (Vector2(ring[2 * i + 1]) - outline[i]) / width;
    }
    std::vector<float> steps(count);
    for (std::size_t i = 0; i < count; ++i) {
        steps[i] = glm::length(outline[(i + 1) % count] - outline[i]);
    }
    for (std::size_t i = 0; i < count; ++i) {
        Vector2 sum = directions[i];
        for (const int way : {1, -1}) {
            float along = 0;
            for (std::size_t k = 1; k < count; ++k) {
                const std::size_t j = (i + count + static_cast<std::size_t>(way) * k) % count;
                along += steps[way > 0 ? (j + count - 1) % count : j];
                if (along > width) {
                    break;
                }
                sum += directions[j];
            }
        }
        // Opposite directions, as at the tip of a thin spit, cancel out: there the corner's own is kept.
        if (glm::length(sum) > 0.25f) {
            ring[2 * i + 1] = Vector3(outline[i] + width * glm::normalize(sum), ring[2 * i + 1].z);
        }
    }
}

/// The band as it was made: each pair's first vertex on the outline, the second beyond it.
class GlowBand final : public Component {
public:
    explicit GlowBand(std::vector<Vector3> made) : Made(std::move(made)) {}

    const std::vector<Vector3> Made;
};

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
            outline = WithoutNotches(outline, kNotchTolerance * width);
            // The ring lies outside: its first vertex of each pair on the outline, the second beyond it.
            if (Clockwise(outline)) {
                std::ranges::reverse(outline);
            }
            const auto first = static_cast<std::uint32_t>(vertices.size());
            auto ring = BuildStroke::MakeVertices(outline, width, true, 0);
            SmoothOuterEdge(outline, ring, width);
            for (std::size_t i = 0; i < ring.size(); ++i) {
                vertices.push_back(ring[i]);
                fades.emplace_back(i % 2 == 0 ? 0.f : 1.f, 0);
                colors.push_back(color.ToBytes());
            }
            const auto indices = BuildStroke::MakeTriangles(static_cast<std::uint32_t>(ring.size()), first);
            triangles.insert(triangles.end(), indices.begin(), indices.end());
        }
    }
    std::vector<Vector3> made = vertices;
    auto mesh = std::make_shared<Mesh>("TerritoryGlow");
    mesh->SetVertices(std::move(vertices));
    mesh->SetUVs(0, std::move(fades));
    mesh->SetColors(std::move(colors));
    mesh->SetTriangles(std::move(triangles));
    Object& glow = Object::Create("TerritoryGlow", &parent);
    glow.Add<MeshRenderer>(std::move(mesh), MapMaterials::Glow()).SetRenderQueue(renderQueue);
    glow.Add<GlowBand>(std::move(made));
    return glow;
}

void Widen(engine::Object& glow, float factor) {
    const std::vector<Vector3>& made = glow.Require<GlowBand>().Made;
    const std::span<Vector3> vertices = glow.Require<MeshRenderer>().Mesh()->EditVertices();
    Assert::Fatal(vertices.size() == made.size(), "The glow's band was rebuilt");
    for (std::size_t i = 1; i < made.size(); i += 2) {
        vertices[i] = made[i - 1] + (made[i] - made[i - 1]) * factor;
    }
}

}  // namespace quorvel::TerritoryGlow
