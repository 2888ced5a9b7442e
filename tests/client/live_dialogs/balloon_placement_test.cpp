#include "client/live_dialogs/balloons/balloon_placement.hpp"

#include <gmock/gmock.h>

namespace quorvel {
namespace {

using namespace engine;

constexpr Vector2 kWide{1280, 800};
constexpr Vector2 kBalloon{300, 120};

BalloonSide SideFor(const Rect& target, BalloonPointAt pointAt = BalloonPointAt::UkraineTerritory,
                    Vector2 screen = kWide, bool phone = false, bool portrait = false) {
    return PlaceBalloon(target, kBalloon, screen, pointAt, phone, portrait).Side;
}

TEST(BalloonPlacement, GoesWhereThereIsMostRoom) {
    // Room below: 600 - 185; left: 500 - 365; right: 1280 - 540 - 365.
    EXPECT_EQ(SideFor({500, 600, 40, 40}), BalloonSide::Below);
    // Near the bottom right: the left.
    EXPECT_EQ(SideFor({1200, 40, 40, 40}), BalloonSide::LeftOf);
    // Near the bottom left: the right.
    EXPECT_EQ(SideFor({20, 40, 40, 40}), BalloonSide::RightOf);
    // Equal room below and to the right goes below; equal left and right, with less below, goes left.
    EXPECT_EQ(SideFor({640, 100, 0, 0}), BalloonSide::LeftOf);
    const BalloonPlacement below =
        PlaceBalloon({500, 600, 40, 40}, kBalloon, kWide, BalloonPointAt::UkraineTerritory, false, false);
    EXPECT_EQ(below.Tip, Vector2(520, 600));
    EXPECT_EQ(below.Pivot, Vector2(0.5f, 1));
}

TEST(BalloonPlacement, SomeTargetsRuleASideOut) {
    // The commit button keeps its balloon off itself except on a phone held upright.
    EXPECT_NE(SideFor({600, 700, 100, 40}, BalloonPointAt::CommitButton), BalloonSide::Below);
    EXPECT_EQ(SideFor({100, 700, 100, 40}, BalloonPointAt::CommitButton, {390, 844}, true, true), BalloonSide::Below);
    // At the foot of a phone's screen there is room on no side but above, where the balloon clears the button.
    const BalloonPlacement foot =
        PlaceBalloon({254, 60, 112, 40}, kBalloon, {390, 844}, BalloonPointAt::CommitButton, true, true);
    EXPECT_EQ(foot.Side, BalloonSide::Above);
    EXPECT_EQ(foot.Tip, Vector2(310, 100));
    EXPECT_EQ(foot.Pivot, Vector2(0.5f, 0));
    // Low in the middle a balloon goes right, a little further right it goes left.
    ASSERT_EQ(SideFor({600, 40, 40, 40}), BalloonSide::RightOf);
    ASSERT_EQ(SideFor({900, 40, 40, 40}), BalloonSide::LeftOf);
    EXPECT_EQ(SideFor({600, 40, 40, 40}, BalloonPointAt::EuropeBonusLink), BalloonSide::LeftOf);
    EXPECT_EQ(SideFor({600, 40, 40, 40}, BalloonPointAt::ArmiesSlider), BalloonSide::LeftOf);
    ASSERT_EQ(SideFor({800, 40, 40, 40}), BalloonSide::LeftOf);
    EXPECT_EQ(SideFor({800, 40, 40, 40}, BalloonPointAt::AttackOkayButton), BalloonSide::RightOf);
}

TEST(BalloonPlacement, ANarrowWindowPutsItAboveAndItKeepsOffTheDialogOfItsTarget) {
    constexpr Vector2 kNarrow{390, 844};
    // The slider of a dialog across the foot of a narrow window: no room beside it, none below, so above the whole
    // dialog, pointing down at the slider from the dialog's top edge, on a desktop as on a phone.
    const Rect slider{40, 120, 300, 30};
    const Rect dialog{10, 40, 370, 260};
    for (const bool phone : {false, true}) {
        const BalloonPlacement placed =
            PlaceBalloon(slider, kBalloon, kNarrow, BalloonPointAt::ArmiesSlider, phone, true, dialog);
        EXPECT_EQ(placed.Side, BalloonSide::Above);
        EXPECT_EQ(placed.Tip, Vector2(190, 300));
    }
    // Without its dialog the balloon would stand just above the slider, over the dialog's other controls.
    EXPECT_EQ(PlaceBalloon(slider, kBalloon, kNarrow, BalloonPointAt::ArmiesSlider, false, true).Tip,
              Vector2(190, 150));
    // In a wide window it goes below or beside the dialog rather than the control.
    const Rect dialogInTheMiddle{500, 300, 320, 200};
    const BalloonPlacement wide = PlaceBalloon({700, 400, 100, 20}, kBalloon, kWide, BalloonPointAt::AttackOkayButton,
                                               false, false, dialogInTheMiddle);
    EXPECT_EQ(wide.Side, BalloonSide::Below);
    EXPECT_EQ(wide.Tip, Vector2(750, 300));
    const BalloonPlacement low = PlaceBalloon({700, 120, 100, 20}, kBalloon, kWide, BalloonPointAt::AttackOkayButton,
                                              false, false, Rect{500, 100, 320, 200});
    EXPECT_EQ(low.Side, BalloonSide::RightOf);
    EXPECT_EQ(low.Tip, Vector2(820, 130));
    // A dialog that leaves no room anywhere is not kept clear.
    EXPECT_EQ(
        PlaceBalloon(slider, kBalloon, kNarrow, BalloonPointAt::ArmiesSlider, false, true, Rect{0, 0, 390, 844}).Tip,
        Vector2(190, 150));
}

}  // namespace
}  // namespace quorvel
