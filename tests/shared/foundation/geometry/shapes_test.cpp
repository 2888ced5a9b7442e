/*
 * Checks distances, angles and rectangles in a plane where y grows downward, including points
 * beyond a segment and edges that only touch.
 */
#include "shared/foundation/geometry/shapes.hpp"

#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "shared/foundation/core/exceptions.hpp"

namespace quorvel {
namespace {

TEST(Shapes, PointsAreMeasuredWithYGrowingDownward) {
    EXPECT_EQ(PointVM::Distance({1, 1}, {4, 5}), 5);
    EXPECT_FLOAT_EQ(PointVM::Angle({1, 1}, {1, 3}), std::numbers::pi_v<float> / 2);
    // The factor is not clamped to 1: 0 + 2 x 1.5 = 3 and 2 + 2 x 1.5 = 5.
    EXPECT_EQ(PointVM::Lerp({0, 2}, {2, 4}, 1.5f), (PointVM{3, 5}));
}

TEST(Shapes, EncapsulatingGrowsTheBoundsByTheBuffer) {
    // The result holds edges, not a size: x runs from 2 to 5 and y from -1 to 7, each widened by 1
    // on both sides.
    EXPECT_EQ(RectangleVM::EncapsulatePoints(std::vector<PointVM>{{5, -1}, {2, 7}, {3, 3}}, 1),
              (RectangleVM{1, -2, 6, 8}));
    EXPECT_THROW(RectangleVM::Encapsulate({}, 1), AssertFailedException);
}

TEST(Shapes, RectanglesThatTouchIntersect) {
    const RectangleVM square{0, 0, 2, 2};
    EXPECT_TRUE(square.Intersects({2, 2, 3, 3}));
    EXPECT_FALSE(square.Intersects({2.5f, 0, 3, 2}));
    EXPECT_FALSE(square.Intersects({0, -2, 2, -1}));
}

}  // namespace
}  // namespace quorvel
