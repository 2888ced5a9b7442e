/*
 * Checks how objects of a map layer are lifted out of their shared mesh and put back. One test
 * selects whole layers and compares the sizes of the resulting meshes, then unselects and looks at
 * the layer again. The other copies a single object and compares its triangles corner by corner
 * with the source. Both build small vision data by hand, give it to a manager under a world
 * object, and destroy that world at the end.
 */
#include "client/map/view/svg_object_manager.hpp"

#include <gmock/gmock.h>

#include "engine/scene/object.hpp"
#include "tests/support/driver/driver.hpp"

namespace quorvel::test {
namespace {

using engine::Vector3;

/// A flat layer of territories 1, 2, ... with these numbers of fill vertices and one triangle each, the vertices of
/// each numbered by their positions along x.
std::shared_ptr<const VantorCustomVision> LayerOfTerritories(const std::vector<int>& fills) {
    SVGAsset layer{.name = "a", .Shaders = {SVGAsset::SVGShader::Transparent}};
    layer.mesh.SubMeshes.resize(1);
    for (std::size_t i = 0; i < fills.size(); ++i) {
        const int start = static_cast<int>(layer.mesh.Vertices.size());
        // TrianglesStart is a position in the index list while TrianglesCount counts whole
        // triangles, so the second territory has start 3 and count 1. The record must be made
        // before its own indices are appended.
        layer.svgObjects.push_back({.ID = fmt::format("Territory_{}", i + 1),
                                    .fillVertexStart = start,
                                    .fillVertexCount = fills[i],
                                    .TrianglesStart = static_cast<int>(layer.mesh.SubMeshes[0].size()),
                                    .TrianglesCount = 1});
        for (int v = 0; v < fills[i]; ++v) {
            layer.mesh.Vertices.emplace_back(static_cast<float>(start + v), 0, 0);
        }
        for (int corner = 0; corner < 3; ++corner) {
            layer.mesh.SubMeshes[0].push_back(static_cast<std::uint32_t>(start + corner));
        }
    }
    // Colours run parallel to the vertices, so they are filled in once the final vertex count is
    // known.
    layer.mesh.Colors.assign(layer.mesh.Vertices.size(), {10, 20, 30, 255});
    return std::make_shared<const VantorCustomVision>(MapVisionType::UCustom, std::vector{layer}, 100, 100, 1);
}

std::vector<SvgObjectMeshObject*> AllObjects(const SvgObjectManager& objects, std::size_t count) {
    std::vector<SvgObjectMeshObject*> all;
    for (std::size_t i = 1; i <= count; ++i) {
        all.push_back(&objects.ObjectFromKey(fmt::format("Territory_{}", i)));
    }
    return all;
}

// A lifted selection is cut into meshes of at most 65,000 vertices, between objects and never through one.
TEST(SvgObjectManager, LiftsASelectionInMeshesOfAtMost65000Vertices) {
    Driver ui;
    // In the first case 40,000 + 30,000 would pass the limit, so a new mesh begins and takes
    // 30,000 + 20,000. Exactly 65,000 still fits in one mesh, and a single object of 70,000 stays
    // whole although it is over the limit.
    const struct {
        std::vector<int> Fills;
        std::vector<std::size_t> Meshes;
    } cases[] = {
        {{40'000, 30'000, 20'000}, {40'000, 50'000}},
        {{30'000, 35'000}, {65'000}},
        {{70'000}, {70'000}},
    };
    for (const auto& c : cases) {
        engine::Object& world = engine::Object::Create("World");
        SvgObjectManager objects(LayerOfTerritories(c.Fills), world);
        const std::vector<SvgObjectMeshObject*> selected = AllObjects(objects, c.Fills.size());
        std::vector<std::size_t> sizes;
        for (const SvgObjectMesh* mesh : objects.SelectObjects(selected, world, {0, 0})) {
            sizes.push_back(mesh->Mesh()->Vertices().size());
        }
        EXPECT_EQ(sizes, c.Meshes) << c.Fills.size() << " objects";
        EXPECT_TRUE(std::ranges::all_of(selected, &SvgObjectMeshObject::IsHidden)) << "hidden in their layer";
        EXPECT_ANY_THROW(objects.SelectObjects(selected, world, {0, 0})) << "one selection at a time";

        objects.UnSelect();
        EXPECT_FALSE(objects.IsSeparated());
        EXPECT_TRUE(std::ranges::none_of(selected, &SvgObjectMeshObject::IsHidden));
        EXPECT_EQ(objects.Meshes().front()->Mesh()->Colors().front().A, 255);
        // Unselecting with nothing selected must be accepted, as an exception here would fail the
        // test.
        objects.UnSelect();
        world.Destroy();
    }
}

// A copy keeps each vertex of a triangle that joins an object's fill to its outline, wherever the outline lies in
// the layer.
TEST(SvgObjectManager, ACopiedTriangleThatJoinsFillAndOutlineKeepsItsCorners) {
    Driver ui;
    SVGAsset layer{.name = "a", .Shaders = {SVGAsset::SVGShader::Transparent}};
    for (int v = 0; v < 12; ++v) {
        // The x position equals the vertex number, so a corner that is remapped to the wrong
        // vertex shows up in the comparison below.
        layer.mesh.Vertices.emplace_back(static_cast<float>(v), static_cast<float>(v % 3), 0);
    }
    layer.mesh.Colors.assign(12, {1, 2, 3, 255});
    // Fill 0 to 2, an unrelated run, and the outline 8 to 10.
    layer.mesh.SubMeshes = {{0, 1, 2, 0, 8, 9, 8, 9, 10}};
    layer.svgObjects.push_back({.ID = "Territory_1",
                                .fillVertexStart = 0,
                                .fillVertexCount = 3,
                                .strokeVertexStart = 8,
                                .strokeVertexCount = 3,
                                .TrianglesStart = 0,
                                .TrianglesCount = 3});
    // The vector holds a copy of the layer, which leaves the local one available for the expected
    // corners.
    const auto vision =
        std::make_shared<const VantorCustomVision>(MapVisionType::UCustom, std::vector{layer}, 100, 100, 1);
    engine::Object& world = engine::Object::Create("World");
    SvgObjectManager objects(vision, world);
    SvgObjectMeshObject* object = &objects.ObjectFromKey("Territory_1");

    std::vector<SVGObject> records;
    const auto copy = objects.SeparateObjects(std::span(&object, 1), {0, 0}, records);
    // Three fill and three outline vertices are copied, and the unrelated ones between them are
    // left out. The outline therefore moves from 8 to 3, and the joining triangle 0, 8, 9 becomes
    // 0, 3, 4. Shifting all indices by the fill's start alone would leave 8, beyond the six copied
    // vertices.
    ASSERT_EQ(copy->Vertices().size(), 6u);
    std::vector<Vector3> corners;
    for (const std::uint32_t index : copy->Triangles(0)) {
        ASSERT_LT(index, 6u);
        corners.push_back(copy->Vertices()[index]);
    }
    // Positions are compared instead of indices, since the copy numbers its vertices anew.
    std::vector<Vector3> expected;
    for (const std::uint32_t index : layer.mesh.SubMeshes[0]) {
        expected.push_back(layer.mesh.Vertices[index]);
    }
    EXPECT_EQ(corners, expected);
    EXPECT_EQ(records.at(0).strokeVertexStart, 3);
    EXPECT_EQ(records.at(0).TrianglesCount, 3);
    world.Destroy();
}

}  // namespace
}  // namespace quorvel::test
