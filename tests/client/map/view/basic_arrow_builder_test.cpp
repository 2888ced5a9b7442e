#include "client/map/view/basic_arrow_builder.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/graphics/mesh.hpp"

namespace quorvel {
namespace {

using engine::Color32;
using engine::Vector3;

constexpr Color32 kArrowFill{200, 40, 30, 255};
constexpr Color32 kArrowStroke{0, 0, 0, 217};

TEST(BasicArrowBuilder, ArcsTowardTheCameraFromOneEndToTheOther) {
    using B = BasicArrowBuilder;
    struct Case {
        float FullLength, X;
        bool Top;
        float Expected;
    };
    const Case cases[] = {
        {2, 0, true, -0.1f - B::Depth / 2},
        {2, 0, false, -0.1f + B::Depth / 2},
        {2, 2, true, -0.3f - B::Depth / 2},
        // Halfway between the ends, and 0.12 of the length nearer the camera.
        {2, 1, true, -0.2f - 0.24f - B::Depth / 2},
        // However long the arrow, its peak stays within reach of a camera close to the map.
        {20, 10, true, -0.2f - B::MaxArcHeight - B::Depth / 2},
        // No length, no arc: both faces lie at the start's depth.
        {0, 0.5f, true, -0.1f},
        {0, 0.5f, false, -0.1f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(B::CalcZ(c.FullLength, c.X, c.Top, -0.1f, -0.3f), c.Expected, 1e-5f)
            << "length " << c.FullLength << " at " << c.X << (c.Top ? " top" : " bottom");
    }
}

TEST(BasicArrowBuilder, MakesOneMeshOfFixedSizeWhateverTheTailAndDrawsItsTopLast) {
    struct Case {
        const char* Name;
        float Offset, TailLength, FullLength;
    };
    for (const Case& c :
         {Case{"a tail", 0.1f, 0.8f, 1.2f}, Case{"no tail", 0.3f, 0.3f, 1.2f}, Case{"no length", 0, 0, 0}}) {
        BasicArrowBuilder arrow;
        arrow.Set(c.Offset, c.TailLength, 0.12f, 0.24f, 0.17f, c.FullLength, kArrowFill, kArrowStroke, -0.02f, -0.07f)
            .Build(true, true);
        const engine::Mesh& mesh = *arrow.Mesh();
        ASSERT_EQ(mesh.VertexCount(), 172) << c.Name;
        ASSERT_EQ(mesh.Triangles().size(), 462u) << c.Name;
        EXPECT_TRUE(std::ranges::all_of(mesh.Triangles(), [](std::uint32_t i) { return i < 172; })) << c.Name;
        if (c.FullLength == 0) {
            EXPECT_TRUE(std::ranges::all_of(mesh.Vertices(), [](const Vector3& v) { return v.z == -0.02f; }))
                << "no arc and one plane";
            continue;
        }
        // The top face comes last, so that it covers the walls and the underside without a depth buffer.
        const auto top = [&](std::uint32_t index) {
            const Vector3& v = mesh.Vertices()[index];
            return std::abs(v.z - BasicArrowBuilder::CalcZ(c.FullLength, v.x, true, -0.02f, -0.07f)) < 1e-5f;
        };
        const auto& triangles = mesh.Triangles();
        EXPECT_TRUE(std::all_of(triangles.end() - 3 * 60, triangles.end(), top)) << c.Name;
        EXPECT_FALSE(top(triangles.front())) << c.Name << ": the underside comes first";
    }
}

TEST(BasicArrowBuilder, RefreshesItsMeshInPlace) {
    BasicArrowBuilder arrow;
    arrow.Set(0.1f, 0.8f, 0.12f, 0.24f, 0.17f, 1.2f, kArrowFill, kArrowStroke, 0, 0).Build(true, true);
    const auto mesh = arrow.Mesh();
    const auto triangles = mesh->RevisionOf(engine::Mesh::Channel::Triangles);
    const auto vertices = mesh->RevisionOf(engine::Mesh::Channel::Vertices);

    arrow.FillColor.A = 128;
    arrow.StrokeColor.A = 128;
    arrow.Build(false, true);
    EXPECT_EQ(arrow.Mesh(), mesh);
    EXPECT_EQ(mesh->RevisionOf(engine::Mesh::Channel::Vertices), vertices) << "a colour change leaves the positions";
    EXPECT_TRUE(std::ranges::all_of(mesh->Colors(), [](Color32 c) { return c.A == 128; }));

    arrow.TailLength = 1;
    arrow.Build(true, false);
    EXPECT_NE(mesh->RevisionOf(engine::Mesh::Channel::Vertices), vertices);
    EXPECT_EQ(mesh->RevisionOf(engine::Mesh::Channel::Triangles), triangles);
    EXPECT_FLOAT_EQ(std::ranges::max(mesh->Vertices(), {}, &Vector3::x).x, 1 + 0.17f) << "the tip moved on";
}

}  // namespace
}  // namespace quorvel
