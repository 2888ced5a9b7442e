/*
 * Checks how a label animates when its text changes, and how two layouts react to their width.
 * SetTextAnimated attaches a TextAnimator when there is something to animate; it swells and tints
 * the label, then restores the scale and the first colour. The layout test shares nothing with the
 * others but the test client.
 */
#include "client/ui/animation/text_animator.hpp"

#include <gmock/gmock.h>

#include "client/ui/layout/adaptive.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/canvas/label.hpp"
#include "engine/scene/transform.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

using namespace engine;

struct TextAnimatorTest : testing::Test, test::TestClient {
    LabelRef Gold;
    Color First;

    TextAnimatorTest() {
        Ui.Show(Column(Line(Gold, "100")));
        // Taken before any animation, as the colour that each one has to end on.
        First = Gold->GetColor();
    }
    // The animator is added with the first animated change, so a label without one counts as not
    // animating.
    bool Animating() const {
        const TextAnimator* animator = Gold->Owner().Get<TextAnimator>();
        return animator && animator->IsAnimating();
    }
};

TEST_F(TextAnimatorTest, AChangeSwellsAndReturnsToTheFirstColour) {
    TextAnimatorExtenz::SetTextAnimated(*Gold, "100");
    EXPECT_FALSE(Gold->Owner().Get<TextAnimator>());
    TextAnimatorExtenz::SetTextAnimated(*Gold, "120");
    Advance(250);
    EXPECT_GT(Gold->Owner().Transform().LocalScale().x, 1.2f);
    EXPECT_NE(Gold->GetColor(), First);
    // A change in the middle of the animation joins the one under way: the text remembered is
    // still "100", from before the first change, and not "120".
    TextAnimatorExtenz::SetTextAnimated(*Gold, "140");
    EXPECT_EQ(Gold->Owner().Require<TextAnimator>().OrigString, "100");
    // A colour set from outside during the animation does not last, because the end restores the
    // first one.
    Gold->SetColor(kWhite);
    Advance(600);
    EXPECT_FALSE(Animating());
    EXPECT_EQ(Gold->GetColor(), First);
    EXPECT_EQ(Gold->Owner().Transform().LocalScale(), Vector3(1));

    TextAnimatorExtenz::BounceText(*Gold);
    EXPECT_TRUE(Animating());
}

TEST_F(TextAnimatorTest, GoingBackToTheFormerTextEndsTheAnimationAtOnce) {
    TextAnimatorExtenz::SetTextAnimated(*Gold, "120");
    Advance(100);
    // Set directly on the label, so the animator has to notice by itself that the text is back at
    // the one it started from.
    Gold->SetText("100");
    Advance(20);
    EXPECT_FALSE(Animating());
    EXPECT_EQ(Gold->GetColor(), First);
    EXPECT_EQ(Gold->Owner().Transform().LocalScale(), Vector3(1));
}

TEST_F(TextAnimatorTest, AnEmptyOrHiddenLabelChangesWithoutAnimation) {
    LabelRef empty;
    Ui.Show(Column(Line(empty, "")));
    TextAnimatorExtenz::SetTextAnimated(*empty, "5");
    EXPECT_EQ(empty->Text(), "5");
    EXPECT_FALSE(empty->Owner().Get<TextAnimator>());
    Gold->SetActive(false);
    TextAnimatorExtenz::SetTextAnimated(*Gold, "7");
    EXPECT_FALSE(Gold->Owner().Get<TextAnimator>());
}

TEST_F(TextAnimatorTest, AdaptiveLayoutsTurnAtTheirWidths) {
    Object& row = Ui.Show(Column(Blank("Row").Width(400).Hug())).Child(0);
    auto& hamburger = row.Add<HamburgerLayout>();
    Blank("A").Size(100).AddTo(row);
    Blank("B").Size(100).AddTo(row);
    Settle();
    // The limit itself still counts as narrow: 400 is vertical and 401 is not, though both
    // children would fit side by side.
    EXPECT_TRUE(hamburger.IsVerticalMode());
    row.Require<LayoutElement>().SetFixed(kHorizontal, 401);
    Settle();
    EXPECT_FALSE(hamburger.IsVerticalMode());

    Object& frame = Ui.Show(Column(Blank("Frame").Width(300).Hug())).Child(0);
    frame.Add<NoSidesWhenSmall>();
    Object& child = Blank("Child").AddTo(frame);
    child.Add<LayoutElement>().Set(kHorizontal, {.Min = 100, .Preferred = 500, .Flexible = 1});
    Settle();
    // At 300 the sides are given up: the child gets 10 more on either side, so it is 320 wide and
    // starts 10 to the left of its frame. At 301 it keeps to the frame's own width.
    EXPECT_EQ(child.RectTransform().Width(), 320);
    EXPECT_EQ(child.RectTransform().ScreenRect().X, frame.RectTransform().ScreenRect().X - 10);
    frame.Require<LayoutElement>().SetFixed(kHorizontal, 301);
    Settle();
    EXPECT_EQ(child.RectTransform().Width(), 301);
}

}  // namespace
}  // namespace quorvel
