/*
 * Moves a simulated pointer over a small screen and checks when the shared tooltip appears, where
 * it stands and what closes it. The screen attaches a hint to two buttons at opposite ends of a
 * row and to a large panel below, so both sides and the open area can be tried. Hovering only
 * starts a wait, so Advance must follow before Shown has text. Positions use a y axis that grows
 * upwards.
 */
#include "client/ui/notifications/tooltip.hpp"

#include <gmock/gmock.h>

#include "client/ui/screen_kit.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/canvas/canvas_passes.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

using namespace engine;

class HintsScene final : public Screen {
public:
    explicit HintsScene(StackRef stack) : Screen(stack, "Hints") {}

    ButtonRef FogBtn;
    ButtonRef LuckBtn;
    ObjectRef Area;

private:
    void Build() override {
        ScreenPage(Row(SecondaryButton(FogBtn, "Fog"), Spacer(), SecondaryButton(LuckBtn, "Luck")),
                   CardPanel(Spacer()).Grow().As(Area));
        Utility::SetTooltip(*Area, "A part of the window as big as a map, whose hint goes where the pointer is.");
        Utility::SetTooltip(FogBtn->Owner(), "Territories you cannot see are hidden.");
        Utility::SetTooltip(LuckBtn->Owner(), "How much chance decides a battle.", -1);
    }
};

struct TooltipTest : testing::Test, test::TestClient {
    HintsScene& Scene = Push<HintsScene>();

    /// The hint on screen, if any.
    std::string Shown() {
        // One tooltip serves every trigger, so its text counts only while the object is both
        // active and visible.
        Tooltip& tooltip = Tooltip::Shared();
        return tooltip.Owner().IsActiveInHierarchy() && tooltip.IsVisible() ? tooltip.Text->Text() : "";
    }
};

TEST_F(TooltipTest, AHintComesAfterTheDelayAndGoesWithThePointer) {
    Ui.Hover("Fog");
    Advance(200);
    // Leaving after 200 ms cancels the wait: 600 ms after the first hover, long enough for a hint
    // below, nothing shows.
    Ui.Hover("Hints");
    Advance(400);
    EXPECT_EQ(Shown(), "");

    Ui.Hover("Fog");
    Advance(600);
    EXPECT_EQ(Shown(), "Territories you cannot see are hidden.");
    EXPECT_EQ(Tooltip::Shared().RectTransform().Width(), TooltipTrigger::kDefaultWidth);
    // If the hint took raycasts, it could come between the pointer and the button that it
    // describes.
    EXPECT_FALSE(Tooltip::Shared().Owner().Require<CanvasGroup>().BlocksRaycasts());

    Ui.Hover("Luck");
    Advance(600);
    EXPECT_EQ(Shown(), "How much chance decides a battle.");
    EXPECT_EQ(TooltipTrigger::ShowingTooltip(), Scene.LuckBtn->Owner().Get<TooltipTrigger>());
}

TEST_F(TooltipTest, AHeldButtonKeepsTheHintAway) {
    Ui.Pointer(PointerPhase::Down, Ui.CenterOf("Fog"));
    Advance(600);
    EXPECT_EQ(Shown(), "");
}

TEST_F(TooltipTest, TheHintKeepsToTheSideWithRoomAndInsideTheWindow) {
    Ui.Hover("Fog");
    Advance(600);
    const Rect left = Tooltip::Shared().RectTransform().ScreenRect();
    // Fog is at the left end of the row, so the hint opens to the right; for Luck below it is the
    // reverse.
    EXPECT_GT(left.Center().x, Ui.CenterOf("Fog").x);
    EXPECT_GT(left.Center().y, Ui.CenterOf("Fog").y);
    EXPECT_GT(left.YMin(), Scene.FogBtn->Owner().RectTransform().ScreenRect().YMax())
        << "it stands clear of the button";

    Ui.Hover("Luck");
    Advance(600);
    const Rect right = Tooltip::Shared().RectTransform().ScreenRect();
    EXPECT_LT(right.Center().x, Ui.CenterOf("Luck").x);
    EXPECT_LE(right.XMax(), 1280);

    // Too near the top to go above the pointer.
    Ui.Pointer(PointerPhase::Move, {640, 790});
    // Placement is asked for directly, as no time is advanced after the move.
    Tooltip::Shared().UpdatePosition();
    EXPECT_LT(Tooltip::Shared().RectTransform().ScreenRect().Center().y, 790);
}

TEST_F(TooltipTest, AHintStandsClearOfTheControlsAroundThePointer) {
    // Just under the button, where the hint would usually stand over it.
    const Rect luck = Scene.LuckBtn->Owner().RectTransform().ScreenRect();
    const Vector2 pointer{luck.Center().x, luck.YMin() - 20};
    // Over anything else the hint would come from another trigger, and the overlap check below
    // would prove nothing.
    ASSERT_EQ(HitTest(pointer), Scene.Area.Get()) << "the pointer is on the big area";
    Ui.Pointer(PointerPhase::Move, pointer);
    Advance(600);
    ASSERT_NE(Shown(), "");
    const Rect hint = Tooltip::Shared().RectTransform().ScreenRect();
    EXPECT_FALSE(hint.Overlaps(luck)) << "the button stays in sight";
    EXPECT_LT(glm::distance(hint.Center(), pointer), 250.f) << "beside the pointer still";
}

TEST_F(TooltipTest, AHiddenTriggerClosesItsHint) {
    Ui.Hover("Fog");
    Advance(600);
    Scene.FogBtn->SetActive(false);
    Advance(400);
    EXPECT_FALSE(Tooltip::Shared().Owner().IsActiveInHierarchy());
}

TEST_F(TooltipTest, AMessageFadesAndGoesUnlessItWentFirst) {
    const Handle<FadeOutTooltip> gone =
        FadeOutTooltip::Create(Stack(), Controller().Overlays(), &Scene.FogBtn->Owner(), "Saved", 500);
    const Handle<FadeOutTooltip> kept =
        FadeOutTooltip::Create(Stack(), Controller().Overlays(), nullptr, "Also saved", 500);
    // A handle turns false once its object is destroyed. This message goes at 0 ms, the other
    // between 400 and 900 ms, around its 500.
    gone->Owner().Destroy();
    Advance(400);
    EXPECT_TRUE(kept);
    Advance(500);
    EXPECT_FALSE(kept);
    EXPECT_FALSE(gone);
}

}  // namespace
}  // namespace quorvel
