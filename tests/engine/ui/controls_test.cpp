#include <gmock/gmock.h>

#include "engine/canvas/canvas_passes.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/tab_strip.hpp"
#include "engine/graphics/bitmap.hpp"
#include "engine/ui/ui.hpp"
#include "tests/support/driver/driver.hpp"

namespace quorvel::engine {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct Controls : testing::Test {
    test::Driver Ui;

    template <class T>
    std::vector<T>& Record(Event<T>& event) {
        auto& values = Ui.Keep<std::vector<T>>();
        event.Add([&values](T value) { values.push_back(value); });
        return values;
    }

    static Node NumberedRows(int count, const std::function<void()>& onClick = {}) {
        return Each(std::views::iota(0, count),
                    [&](int row) { return SecondaryButton(fmt::format("row {}", row), onClick); });
    }
};

TEST_F(Controls, EveryHandlerMayDestroyItsOwnScreen) {
    ObjectRef screen;
    ObjectRef control;
    const auto destroy = [&] { screen->Destroy(); };
    const auto click = [&] { Ui.ClickAt(Ui.CenterOf(control)); };
    const auto onChange = [&]<class T>(Node node, Handle<T> changing) {
        node.As(changing);
        changing->ValueChanged.Add(destroy);
        return node;
    };

    const std::pair<std::function<Node()>, std::function<void()>> cases[] = {
        {[&] { return PrimaryButton("go", destroy); }, click},
        {[&] { return PrimaryButton("go", destroy).Default(); }, [&] { Ui.Press(KeyCode::Return); }},
        {[&] { return onChange(RadioButton({}, "one"), ToggleRef()); }, click},
        {[&] { return onChange(SliderBar({}), SliderRef()); },
         [&] {
             Ui.Drag(Ui.CenterOf(control), {0, 0});
         }},
        {[&] {
             return onChange(TabBar({}, {"a", "b"}), TabStripRef());
         },
         [&] { Ui.Click("b"); }},
        {[&] { return onChange(TextField({}), InputFieldRef()); }, [&] { Ui.Fill(control, "abc"); }},
        {[&] { return onChange(Scroll(Space(5000)), ScrollViewRef()); }, [&] { Ui.Wheel(control, -1); }},
        {[&] {
             return onChange(DropdownBox({}, {"a", "b"}), DropdownRef());
         },
         [&] {
             click();
             Ui.Click("b");
         }},
    };
    for (const auto& [build, work] : cases) {
        screen = Ui.Show(Column(build().As(control)));
        SCOPED_TRACE(control->Name());
        work();
        Ui.Step(2);
        EXPECT_FALSE(screen);
        EXPECT_EQ(Ui.Root().ChildCount(), 0);
    }
}

TEST_F(Controls, TogglesReportChangesFromCodeAndRadiosExcludeEachOther) {
    ToggleRef box, first, second;
    ObjectRef group;
    Ui.Show(Column(RadioGroup(CheckBox(box, "box"), RadioButton(first, "first")).As(group)));
    RadioButton(second, "second").AddTo(*group);
    const auto& boxValues = Record(box->ValueChanged);
    const auto& firstValues = Record(first->ValueChanged);

    box->SetIsOn(true);
    box->SetIsOn(true);
    box->SetIsOnSilently(false);
    box->SetIndeterminate(true);
    Ui.Click("box");
    EXPECT_THAT(boxValues, ElementsAre(true, true));
    EXPECT_FALSE(box->IsIndeterminate());

    Ui.Click("first");
    Ui.Click("first");
    Ui.Click("second");
    EXPECT_THAT(firstValues, ElementsAre(true, false));
    EXPECT_EQ(group->Require<ToggleGroup>().ActiveToggle(), second.Get());
    EXPECT_TRUE(box->IsOn());
}

TEST_F(Controls, ASliderKeepsToItsRangeByPointerKeyAndCode) {
    SliderRef slider;
    Ui.Show(Column(SliderBar(slider, 10, 20, 10)));
    const auto& values = Record(slider->ValueChanged);

    Ui.Click(slider);
    Ui.Press(KeyCode::LeftArrow);
    slider->SetValue(16.6f);
    slider->SetRange(0, 12);
    slider->SetValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_THAT(values, ElementsAre(15, 14, 17, 12, 0));

    Ui.Drag(Ui.CenterOf(slider), {9000, 0});
    EXPECT_EQ(slider->Value(), 12);
}

TEST_F(Controls, ADropdownOpensOnScreenAndClosesInEveryWay) {
    DropdownRef dropdown;
    ButtonRef beneath;
    std::vector<std::string> options;
    std::ranges::transform(std::views::iota(0, 60), std::back_inserter(options),
                           [](int i) { return std::to_string(i); });
    Ui.Show(Column(PrimaryButton(beneath, "beneath"), Spacer(), DropdownBox(dropdown, options)));
    beneath->Clicked.Add([] { ADD_FAILURE() << "The click that closed the list went through"; });
    const auto& values = Record(dropdown->ValueChanged);

    Ui.Click(dropdown);
    EXPECT_THAT(Ui.LayoutProblems(), IsEmpty());
    Ui.Click("47");
    Ui.Click(dropdown);
    Ui.Press(KeyCode::DownArrow);
    Ui.Press(KeyCode::Return);
    EXPECT_THAT(values, ElementsAre(47, 48));
    EXPECT_TRUE(dropdown->HasFocus());

    const std::function<void()> ways[] = {[&] { Ui.Press(KeyCode::Escape); }, [&] { Ui.ClickAt(Ui.CenterOf(beneath)); },
                                          [&] { Ui.Resize(test::kPhoneScreen); }, [&] { dropdown->SetActive(false); }};
    for (const auto& close : ways) {
        Ui.Click(dropdown);
        ASSERT_TRUE(Ui.Has("Popup"));
        close();
        Ui.Step();
        EXPECT_FALSE(Ui.Has("Popup"));
    }
    EXPECT_EQ(values.size(), 2u);
}

TEST_F(Controls, TabsShowOnlyTheirOwnPage) {
    TabStripRef tabs;
    Ui.Show(TabPages(tabs, {{"Players", Paragraph("Mira")}, {"Chat", Paragraph("Hello")}}));
    const auto& values = Record(tabs->ValueChanged);
    EXPECT_THAT(Ui.Texts(), ElementsAre("Players", "Chat", "Mira"));
    Ui.Click("Chat");
    Ui.Click("Chat");
    EXPECT_THAT(Ui.Texts(), ElementsAre("Players", "Chat", "Hello"));
    EXPECT_THAT(values, ElementsAre(1));
}

// The pointer over one segment of a segmented choice lays a light veil on it, much as a raised fill would look: the
// chosen segment alone is drawn in the accent, so that the two never read as two choices.
TEST_F(Controls, ASegmentedChoiceShowsTheAccentOnlyWhereItIsChosen) {
    TabStripRef choice;
    Ui.Show(Segmented(choice, {"One", "Two", "Three"}));
    Ui.Click("Two");
    Ui.Hover("Three");
    Ui.Settle();
    const Bitmap picture = Ui.Screenshot();
    // How many of a segment's pixels, its border and text among them, are of the accent's blue.
    const auto accented = [&](const char* segment) {
        const Rect rect = VisibleScreenRect(Ui.Find(segment).GetInParents<Button>()->Owner());
        int count = 0;
        for (int x = static_cast<int>(rect.X); x < static_cast<int>(rect.XMax()); ++x) {
            for (int y = static_cast<int>(rect.Y); y < static_cast<int>(rect.YMax()); ++y) {
                const Color32 at = picture.At(x, y);
                count += at.B > 150 && at.B - at.R > 80 ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_GT(accented("Two"), 0) << "the chosen segment";
    EXPECT_EQ(accented("Three"), 0) << "the segment under the pointer";
    EXPECT_EQ(accented("One"), 0);
}

TEST_F(Controls, DraggingAListScrollsItAndClicksNothing) {
    ScrollViewRef list;
    Ui.Show(Scroll(NumberedRows(100, [] { ADD_FAILURE() << "A row was clicked"; })).As(list));
    Ui.Drag({600, 100}, {600, 400}, 0);
    Ui.Settle();
    EXPECT_NEAR(list->Offset().y, 300, 1);

    Ui.Pointer(PointerPhase::Down, {600, 100}, 0);
    for (const float y : {130.f, 160.f, 190.f}) {
        Ui.Pointer(PointerPhase::Move, {600, y}, 0);
    }
    Ui.Pointer(PointerPhase::Up, {600, 220}, 0);
    Ui.WaitUntil([&] { return !list->IsMoving(); });
    EXPECT_GT(list->Offset().y, 600);

    Ui.Drag({1276, 400}, {1276, -50});
    EXPECT_EQ(list->NormalizedPosition().y, 0);
}

TEST_F(Controls, TheWheelPassesToTheOuterViewAtTheEndOfTheInner) {
    ScrollViewRef outer, inner;
    Ui.Show(Scroll(Scroll(Space(450)).Height(400).As(inner), Space(2000)).As(outer));
    Ui.Wheel(inner, -1);
    EXPECT_NEAR(inner->Offset().y, 50, 0.01);
    EXPECT_EQ(outer->Offset().y, 0);
    Ui.Wheel(inner, -1);
    EXPECT_GT(outer->Offset().y, 0);
}

TEST_F(Controls, AScrollViewReachesNewContentAndFollowsItWhenItShrinks) {
    ScrollViewRef list;
    Ui.Show(Scroll().As(list));
    ReplaceChildren(list->Owner(), NumberedRows(100));
    list->ScrollToBottom();
    EXPECT_FALSE(VisibleScreenRect(Ui.Find("row 99")).IsEmpty());
    EXPECT_TRUE(VisibleScreenRect(Ui.Find("row 0")).IsEmpty());

    ReplaceChildren(list->Owner(), NumberedRows(2));
    Ui.Step();
    EXPECT_EQ(list->Offset().y, 0);
    EXPECT_EQ(list->NormalizedPosition().y, 1);
}

}  // namespace
}  // namespace quorvel::engine
