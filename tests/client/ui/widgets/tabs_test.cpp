#include "client/ui/widgets/tabs.hpp"

#include <gmock/gmock.h>

#include "client/ui/layout/fitters.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

using namespace engine;

struct TabsTest : testing::Test, test::TestClient {
    Handle<Tabs> Group;
    std::vector<Handle<Tab>> Each3;
    std::vector<ObjectRef> Pages;
    Handle<Tab> Nested;

    /// Three tabs over three pages, and a tab of a group of its own among them.
    void Make(std::vector<bool> presetActive = {false, false, false}, bool holder = false) {
        std::vector<ButtonRef> buttons(4);
        Pages.resize(3);
        ObjectRef row;
        ObjectRef inner;
        Ui.Show(Column(TabRow({TabButton(buttons[0], "Players"), TabButton(buttons[1], "Chat"),
                               TabButton(buttons[2], "Settings"), Column(TabButton(buttons[3], "Inner")).As(inner)})
                           .As(row),
                       Paragraph("The players").As(Pages[0]), Paragraph("The chat").As(Pages[1]),
                       Paragraph("The settings").As(Pages[2])));
        inner->Add<Tabs>();
        Nested = buttons[3]->Owner().Add<Tab>();
        auto& group = row->Add<Tabs>();
        group.UseActiveTabHolder = holder;
        Each3.clear();
        for (int i = 0; i < 3; ++i) {
            auto& tab = buttons[static_cast<std::size_t>(i)]->Owner().Add<Tab>();
            tab.Content = Pages[static_cast<std::size_t>(i)];
            tab.SetIsActiveTab(presetActive[static_cast<std::size_t>(i)]);
            Each3.emplace_back(tab);
        }
        Group = group;
        group.CheckInit(Stack());
        Settle();
    }

    std::vector<bool> Shown() const {
        std::vector<bool> shown;
        for (const auto& page : Pages) {
            shown.push_back(page->IsActiveSelf());
        }
        return shown;
    }
};

TEST_F(TabsTest, TheFirstTabStartsActiveAndAClickSwitchesTheContent) {
    Make();
    EXPECT_EQ(Group->All().size(), 3u);
    EXPECT_THAT(Shown(), testing::ElementsAre(true, false, false));
    Ui.Click("Chat");
    EXPECT_THAT(Shown(), testing::ElementsAre(false, true, false));
    EXPECT_TRUE(Each3[1]->Owner().Require<Button>().IsSelected());
    EXPECT_FALSE(Each3[0]->IsActiveTab());

    Each3[2]->OverrideClick = [] { return true; };
    Ui.Click("Settings");
    EXPECT_THAT(Shown(), testing::ElementsAre(false, true, false));

    Each3[1]->SetIsActiveTab(false);
    EXPECT_THAT(Shown(), testing::ElementsAre(false, true, false));
    EXPECT_THROW(Group->SetActiveTab(Stack(), *Nested), std::exception);
}

TEST_F(TabsTest, OfTwoPresetTabsTheFirstWins) {
    Make({false, true, true});
    EXPECT_THAT(Shown(), testing::ElementsAre(false, true, false));
}

TEST_F(TabsTest, ALateTabJoinsInactiveOnceAndADestroyedOneIsSkipped) {
    Make();
    Group->AddTab(Stack(), *Each3[2]);
    EXPECT_EQ(Group->All().size(), 3u);
    EXPECT_FALSE(Each3[2]->IsActiveTab());
    Each3[1]->Owner().Destroy();
    Group->SetActiveTab(Stack(), *Each3[2]);
    EXPECT_THAT(Shown(), testing::ElementsAre(false, false, true));
}

TEST_F(TabsTest, TheActiveTabIsLiftedIntoTheHolderWhereItsPlaceIs) {
    Make({false, false, false}, true);
    const Object& holder = Group->ActiveTabHolder().Owner();
    EXPECT_EQ(Each3[0]->Owner().Parent(), &holder);
    Ui.Click("Chat");
    Settle();
    EXPECT_EQ(Each3[1]->Owner().Parent(), &holder);
    EXPECT_EQ(Each3[0]->Owner().Parent(), &Each3[0]->Placeholder());
    EXPECT_EQ(holder.RectTransform().ScreenRect().Center(),
              Each3[1]->Placeholder().RectTransform().ScreenRect().Center());
}

TEST_F(TabsTest, FittersFollowAnotherObjectOrTheirParentTurned) {
    ObjectRef measured;
    ObjectRef fitted;
    Object& frame = Ui.Show(Blank("Frame"));
    Column(Paragraph("A fairly long line of text to measure").As(measured)).Stretched().AddTo(frame);
    Blank("Fitted").As(fitted).AddTo(frame);
    Object& turned = Blank("Turned").AddTo(frame);
    auto& fitter = fitted->Add<AdvancedContentSizeFitter>();
    fitter.FitTo = measured;
    fitter.Add = 10;
    fitter.SetHorizontalFit(FitMode::PreferredSize);
    turned.Add<RotationFitter>();
    Settle();
    EXPECT_EQ(fitted->RectTransform().Width(), MeasureOf(*measured, kHorizontal).Preferred + 10);
    const Vector2 room = frame.RectTransform().Size();
    EXPECT_EQ(turned.RectTransform().Size(), Vector2(room.y, room.x));

    // It follows the object as that changes, and then another object in its place.
    measured->Require<Label>().SetText("Short");
    Settle();
    EXPECT_EQ(fitted->RectTransform().Width(), MeasureOf(*measured, kHorizontal).Preferred + 10);
    ObjectRef other;
    Column(Paragraph("Another line, which is longer than the short one").As(other)).Stretched().AddTo(frame);
    fitter.FitTo = other;
    Settle();
    EXPECT_EQ(fitted->RectTransform().Width(), MeasureOf(*other, kHorizontal).Preferred + 10);
}

}  // namespace
}  // namespace quorvel
