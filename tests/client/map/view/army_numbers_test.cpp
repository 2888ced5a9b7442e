#include "client/map/view/army_numbers.hpp"

#include <gmock/gmock.h>

#include "engine/scene/object.hpp"
#include "tests/support/driver/driver.hpp"

namespace quorvel::test {
namespace {

using engine::Vector2;
using engine::Vector3;

ArmyString Figure(std::string text) {
    return {std::nullopt, std::move(text), std::nullopt, nullptr, 0, {255, 255, 255, 255}, false, 1};
}

/// The box that a number's quads fill, from the mesh as drawn.
engine::Rect DrawnBox(const ArmyNumberMesh& mesh, const std::string& id) {
    const ArmyNumberMeshObject& number = mesh.Get(id);
    const auto& vertices = mesh.Mesh()->Vertices();
    Vector2 low(1e9f);
    Vector2 high(-1e9f);
    for (int v = number.VertexStart; v < number.VertexStart + number.CurrentlyDisplaying.VerticesNeeded(); ++v) {
        low = glm::min(low, Vector2(vertices[static_cast<std::size_t>(v)]));
        high = glm::max(high, Vector2(vertices[static_cast<std::size_t>(v)]));
    }
    return engine::Rect::FromMinMax(low, high);
}

TEST(ArmyNumberMesh, DrawsNumbersThatWouldOverlapApartAndLeavesALoneOneOnItsMiddle) {
    Driver ui;
    engine::Object& parent = engine::Object::Create("Numbers");
    constexpr float kWidth = 0.1f;
    ArmyNumberMesh mesh("Numbers", parent, kWidth, 0,
                        {{"near", Vector3(0, 0, 0), Figure("1.3K")},
                         {"nearer", Vector3(0.05f, 0.03f, 0), Figure("814")},
                         {"alone", Vector3(5, 5, 0), Figure("77")}});
    ASSERT_TRUE(mesh.LateUpdate(kWidth));
    const engine::Rect near = DrawnBox(mesh, "near");
    const engine::Rect nearer = DrawnBox(mesh, "nearer");
    EXPECT_FALSE(near.Overlaps(nearer)) << near.X << "," << near.Y << " " << near.Width << "x" << near.Height << " / "
                                        << nearer.X << "," << nearer.Y << " " << nearer.Width << "x" << nearer.Height;
    // Pushed up and down, not sideways: each stays over its own place.
    EXPECT_GT(nearer.Center().y, near.Center().y);
    EXPECT_NEAR(near.Center().x, 0, kWidth * 2);
    EXPECT_NEAR(DrawnBox(mesh, "alone").Center().y, 5, 1e-3f);
    EXPECT_NEAR(DrawnBox(mesh, "alone").Center().x, 5, kWidth);

    // Once one number shows nothing, the other goes back to its middle.
    mesh.Change("nearer", ArmyString());
    ASSERT_TRUE(mesh.LateUpdate(kWidth));
    EXPECT_NEAR(DrawnBox(mesh, "near").Center().y, 0, 1e-3f);
    parent.Destroy();
}

}  // namespace
}  // namespace quorvel::test
