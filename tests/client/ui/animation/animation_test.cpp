/*
 * Checks the motion behind the panels: the easing curves, the tweens that apply them, the runner
 * that plays one tween at a time, and the two users of them, a sliding panel and a child swapper.
 * The easing tests compute values directly and need no client. The others advance the test clock
 * and look at the state in the middle of a movement as well as at its end.
 */
#include <gmock/gmock.h>

#include "client/ui/animation/panel_animations.hpp"
#include "client/ui/screen_kit.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

using namespace engine;
using enum EaseType;

struct AnimationTest : testing::Test, test::TestClient {
    TweenRunnerZk Runner;
    float Value = -1;
    int Finishes = 0;

    // Rises evenly from 0, so Value tells how far the tween has come, and counts each time that
    // its finish runs.
    Tween Rise(float seconds, float to) {
        return FloatTweenZk(seconds, Linear, 0, to, [this](float v) { Value = v; }).Then([this] { ++Finishes; });
    }
};

TEST(EasingTest, CurvesHaveTheShapeOfTheirNames) {
    // Values halfway from 0 to 10. EaseInQuad gives 10 × 0.5² = 2.5 and EaseOutCubic 10 × (1 −
    // 0.5³) = 8.75, while EaseOutBack is already past its target.
    const std::pair<EaseType, float> halfway[] = {
        {EaseInQuad, 2.5f}, {EaseOutCubic, 8.75f},  {EaseInQuint, 0.3125f},  {EaseInCirc, 1.3397f},
        {Linear, 5},        {EaseOutBack, 10.877f}, {EaseOutBounce, 7.656f}, {EaseInOutElastic, 5},
        {Punch, 5},         {ReturnLinear, 10}};
    for (const auto& [type, expected] : halfway) {
        EXPECT_NEAR(Ease(type, 0, 10, 0.5f), expected, 0.001) << static_cast<int>(type);
        // ReturnLinear goes out and back: it reaches 10 halfway and is at 0 again at the end.
        EXPECT_EQ(Ease(type, 0, 10, 1), type == ReturnLinear ? 0 : 10);
    }
}

TEST(EasingTest, AColourKeepsTheChannelsOutsideItsModeAndNeverOvershoots) {
    Color seen;
    const auto at = [&](ColorTweenMode mode) {
        // At 0.6 EaseOutBack stands at about 1.1, so blue would come to 1.1 and red or alpha to
        // −0.1 if the channels were not held between 0 and 1.
        ColorTweenZk(1, EaseOutBack, mode, {1, 0, 0, 1}, {0, 0, 1, 0}, [&](const Color& c) {
            seen = c;
        }).TweenValue(0.6f);
        return seen;
    };
    EXPECT_EQ(at(ColorTweenMode::Alpha), (Color{1, 0, 0, 0}));
    EXPECT_EQ(at(ColorTweenMode::RGB), (Color{0, 0, 1, 1}));
}

TEST_F(AnimationTest, ANewTweenFinishesTheOldOneFirst) {
    Runner.StartTween(Rise(1, 10), nullptr);
    Advance(500);
    EXPECT_NEAR(Value, 5, 0.5);
    // The old tween jumps from about 5 to its end at 10, and its finish runs before the new one
    // writes a value.
    Runner.StartTween(Rise(1, 20), nullptr, true, true);
    EXPECT_EQ(Value, 10);
    EXPECT_EQ(Finishes, 1);
    Advance(1100);
    // The second tween has already run out, so stopping here must not run its finish again: the
    // count stays at 2.
    Runner.Stop(true, true);
    EXPECT_EQ(Value, 20);
    EXPECT_EQ(Finishes, 2);
}

TEST_F(AnimationTest, AFinishMayRestartItsRunner) {
    // The finish starts a tween on the runner that is just ending one. The runner must not clear
    // the new tween once the callback returns.
    Runner.StartTween(Rise(0.1f, 1).Then([this] { Runner.StartTween(Rise(1, 2), nullptr); }), nullptr);
    Advance(300);
    EXPECT_EQ(Finishes, 1);
    EXPECT_TRUE(Runner.IsRunning());
}

TEST_F(AnimationTest, APanelSlidesOpenAndShut) {
    Handle<PanelSlideAnimation> panel;
    ObjectRef below;
    Ui.Show(Column(SlidingPanel(panel, Blank().Height(100)), Line("Below").As(below)).Gap(0));
    // How far the top of the line lies below the top of the 800 high screen, which equals the
    // height that the panel takes up.
    const auto drop = [&] { return 800 - below->RectTransform().ScreenRect().YMax(); };
    EXPECT_EQ(drop(), 0);
    for (const bool expand : {true, false, true}) {
        panel->ExpandOrCollapse(expand);
        // After 50 ms the panel has to be partly open, which rules out a jump; after 300 ms in all
        // it has to be at rest.
        Advance(50);
        EXPECT_THAT(drop(), testing::AllOf(testing::Gt(10), testing::Lt(90)));
        Advance(250);
        EXPECT_EQ(drop(), expand ? 100 : 0);
    }
}

TEST_F(AnimationTest, ASwappedOutChildTakesNoClicks) {
    ButtonRef first, second;
    AnimateSwapper swapper(Ui.Show(Column(PrimaryButton(first, "First"), PrimaryButton(second, "Second"))));
    first->Clicked.Add([this] { ++Finishes; });
    swapper.Populate(first->Owner());
    Ui.Step();
    const Rect place = first->RectTransform().ScreenRect();
    swapper.Populate(second->Owner());
    Advance(200);
    // The first button is still sliding out at this point, so activating it tests that it is
    // switched off before it is gone.
    first->Activate();
    EXPECT_EQ(Finishes, 0);
    EXPECT_LT(second->RectTransform().ScreenRect().X, place.X);
    Advance(400);
    EXPECT_FALSE(Ui.Has("First"));
    EXPECT_EQ(second->RectTransform().ScreenRect(), place);
}

}  // namespace
}  // namespace quorvel
