/*
 * Checks the inspector's arrows on a map stage whose clock the tests move by hand. Each test
 * builds arrows between territories of a generated grid, advances time through the driver, and
 * reads the parts' alpha, shape and path. The children of the map's animations layer are counted
 * before and after, because parts hang there for as long as they live. That count shows that an
 * arrow's parts leave the map with their owner, or at the end of a fade once the owner has been
 * given away.
 */
#include "client/map/view/inspector/map_inspector_arrow.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "client/map/view/map_render_root.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/map/overlays.hpp"
#include "tests/support/map_view/map_stage.hpp"
#include "tests/support/maps/generated_maps.hpp"

namespace quorvel::test {
namespace {

struct InspectorArrows : testing::Test {
    GeneratedMap map = GridOfTerritories(12);
    Driver ui;
    // Optional, so that a test can destroy the map while the driver lives on and an arrow is still
    // fading.
    std::optional<MapStage> stage{std::in_place, ui, map.Details, map.Vision};

    const TerritoryDetails& Territory(int id) const { return map.Details->Territories.at(TerritoryIDType(id)); }
    std::size_t OnMap() const { return stage->Map.VM().AnimationsLayer.Children().size(); }
};

TEST_F(InspectorArrows, CrossTheMapsEdgeForAWrappingBorderAndGrowIn) {
    const std::size_t before = OnMap();
    const struct {
        TerritoryConnectionWrap Wrap;
        std::size_t Parts;
    } cases[] = {{TerritoryConnectionWrap::Normal, 1},
                 {TerritoryConnectionWrap::WrapHorizontally, 2},
                 {TerritoryConnectionWrap::WrapVertically, 2}};
    for (const auto& c : cases) {
        // Built anew on each pass and destroyed at its end, so the count starts from the same
        // figure for the next wrap.
        MapInspectorArrow arrow(stage->Map, Territory(1), Territory(2), c.Wrap);
        ASSERT_EQ(arrow.Parts().size(), c.Parts);
        EXPECT_EQ(OnMap(), before + c.Parts);
        EXPECT_EQ(arrow.Parts().front()->GetAlpha(), 0) << "fades in";
        ui.Advance(TimeSpan::FromMilliseconds(700));
        for (const auto& part : arrow.Parts()) {
            EXPECT_NEAR(part->GetAlpha(), 0.8f, 1e-4);
            // Tail and head together fill the path only once the arrow has grown to its full
            // length.
            EXPECT_NEAR(part->Shape().TailLength + part->Shape().HeadLength, part->Path.Length, 1e-2);
            EXPECT_EQ(part->FillColor(), 0xFF0000);
        }
    }
    EXPECT_EQ(OnMap(), before) << "each went with its owner";
}

// An arrow leaves its territory a little way out of the middle, on whole units of the drawing, and ends on the
// neighbour's middle.
TEST_F(InspectorArrows, StartAWholeNumberOfUnitsOutOfTheMiddle) {
    MapInspectorArrow arrow(stage->Map, Territory(1), Territory(7), TerritoryConnectionWrap::Normal);
    const ArrowPath& path = arrow.Parts().front()->Path;
    const PointVM from = MiddlePoint(Territory(1));
    const PointVM to = MiddlePoint(Territory(7));
    const double angle = std::atan2(to.Y - from.Y, to.X - from.X);
    // Truncation goes toward zero on both sides of the middle: a product of 7.6 moves the start by
    // 7, and one of -7.6 by -7, where rounding down would give -8.
    EXPECT_FLOAT_EQ(path.Origin.X, from.X + std::trunc(std::cos(angle) * MapInspectorArrow::Offset));
    EXPECT_FLOAT_EQ(path.Origin.Y, from.Y + std::trunc(std::sin(angle) * MapInspectorArrow::Offset));
    EXPECT_NE(path.Origin.Y, from.Y) << "a diagonal neighbour, so that both parts move";
    EXPECT_NEAR(path.PointAt(path.Length).X, to.X, 1e-3);
    EXPECT_NEAR(path.PointAt(path.Length).Y, to.Y, 1e-3);
}

TEST_F(InspectorArrows, FadeOutBeforeTheyGoAndGoWithTheMapIfThatGoesFirst) {
    const std::size_t before = OnMap();
    auto arrow =
        std::make_unique<MapInspectorArrow>(stage->Map, Territory(1), Territory(2), TerritoryConnectionWrap::Normal);
    ui.Advance(TimeSpan::FromMilliseconds(700));
    // Ownership moves away on the next line, so this raw pointer may be read only while the part
    // still hangs on the map, which the count below asserts first.
    const BasicArrowVM* part = arrow->Parts().front().get();
    MapInspectorArrow::FadeOutAndDestroy(std::move(arrow));
    ui.Advance(TimeSpan::FromMilliseconds(100));
    ASSERT_EQ(OnMap(), before + 1);
    EXPECT_GT(part->GetAlpha(), 0);
    EXPECT_LT(part->GetAlpha(), 0.8f);
    ui.Advance(TimeSpan::FromMilliseconds(400));
    EXPECT_EQ(OnMap(), before);

    // No time passes between the handover and the end of the stage, so the fade has to cope with
    // its map being gone when the driver settles.
    MapInspectorArrow::FadeOutAndDestroy(
        std::make_unique<MapInspectorArrow>(stage->Map, Territory(1), Territory(2), TerritoryConnectionWrap::Normal));
    stage.reset();
    ui.Settle();
}

}  // namespace
}  // namespace quorvel::test
