#include "shared/protocol/map_design/outlines.hpp"

#include <cmath>
#include <numbers>

#include <gmock/gmock.h>

#include "shared/foundation/core/exceptions.hpp"

namespace quorvel::test {
namespace {

/// A star of `points` corners on a circle, each joined to the one `step` further on, whose edges cross
/// `points * (step - 1)` times when `points` and `step` have no common factor.
Outline Star(int points, int step, glm::vec2 center = {0, 0}) {
    Outline star;
    for (int i = 0; i < points; ++i) {
        const double angle = 2 * std::numbers::pi * ((i * step) % points) / points;
        star.emplace_back(center.x + 1000 * std::cos(angle), center.y + 1000 * std::sin(angle));
    }
    return star;
}

Outline Square(float x, float y, float side = 10) {
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

TEST(Outlines, CrossingsAreCountedAcrossFiguresAndStopPastTheMost) {
    const struct {
        std::vector<Outline> Polygons;
        std::size_t Crossings;
    } cases[] = {
        {{Square(0, 0)}, 0},
        {{Star(5, 2)}, 5},
        {{Star(101, 3)}, 202},
        {{Star(1001, 2)}, 1001},
        // Two squares laid over each other cross twice; squares that share edges and corners, as the 3-D grid's
        // do, only touch.
        {{Square(0, 0), Square(5, 5)}, 2},
        {{Square(0, 0), Square(10, 0), Square(0, 10), Square(10, 10)}, 0},
        // An edge there and back crosses nothing; a figure-eight crosses once.
        {{{{0, 0}, {10, 10}}}, 0},
        {{{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}, 1},
    };
    for (const auto& [polygons, crossings] : cases) {
        const CrossingCount counted = CountCrossings(polygons, 100'000);
        EXPECT_TRUE(counted.Finished);
        EXPECT_EQ(counted.Count, crossings) << polygons.front().size() << " points";
    }
    // The count stops at the first crossing past the most, and an outline that crosses itself 40,000 times takes no
    // longer to tell than one that crosses itself a thousand.
    EXPECT_EQ(CountCrossings(std::vector<Outline>{Star(20'002, 3)}, 1'000).Count, 1'001U);
}

TEST(Outlines, EdgesThatOverlapEverywhereAreTooIntricateToTell) {
    // Thin slivers that all span the same ground cross nothing, but every edge overlaps every other along both axes:
    // telling would take as long as trying each pair, so the counter stops and says so.
    std::vector<Outline> slivers;
    for (int i = 0; i < 4'000; ++i) {
        const float shift = static_cast<float>(i) * 1e-3f;
        slivers.push_back({{0, shift}, {1000, 1000 + shift}, {1000, 1000 + shift + 5e-4f}});
    }
    EXPECT_FALSE(CountCrossings(slivers, 1'000).Finished);
}

TEST(Outlines, CurvesAreCutAsDevicesCutThem) {
    DrawPath path{.commands = {GraphicsPathCommand::MOVE_TO, GraphicsPathCommand::CUBIC_CURVE_TO,
                               GraphicsPathCommand::LINE_TO, GraphicsPathCommand::LINE_TO},
                  .data = {0, 0, 0, 100, 100, 100, 100, 0, 50, -50, 0, 0}};
    const std::vector<Figure> figures = Flatten(path);
    ASSERT_EQ(figures.size(), 1U);
    EXPECT_TRUE(figures[0].IsClosed);
    EXPECT_GT(figures[0].Points.size(), 20U) << "the curve is cut into many lines";
    EXPECT_LE(figures[0].Points.size(), MostPointsOf(path) + 1);
    path.data.pop_back();
    EXPECT_THROW(Flatten(path), FormatError);
}

}  // namespace
}  // namespace quorvel::test
