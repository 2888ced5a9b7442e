/*
 * Checks the layout numbers: anchors, rows, columns, grids, fitters, text height and the canvas
 * scale. Most tests put children with given minimum, preferred and flexible sizes under one
 * parent, resize it, run a layout pass and compare the resulting boxes. The later ones step whole
 * frames, to see that a change lays out no more than it must and that none is lost while hidden.
 */
#include <gmock/gmock.h>

#include "engine/layout/fitters.hpp"
#include "engine/layout/grid_layout_group.hpp"
#include "engine/layout/linear_layout_group.hpp"
#include "engine/ui/ui.hpp"
#include "tests/support/driver/driver.hpp"

namespace quorvel::engine {

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

/// Left, top, width, height, from the parent's top left corner.
using Box = std::array<float, 4>;

struct Layout : testing::Test {
    test::Driver Ui;
    // Uses the driver's root, so it has to be declared after the driver.
    Object& Parent = Object::CreateUi("parent", &Ui.Root());

    // Ten units tall unless told otherwise. Returns the object, so that a test can go on to hide
    // it or add a fitter.
    Object& AddChild(SizeOverride width, SizeOverride height = {.Preferred = 10}) {
        auto& element = Object::CreateUi("child", &Parent).Add<LayoutElement>();
        element.Set(kHorizontal, width);
        element.Set(kVertical, height);
        return element.Owner();
    }

    // Runs the layout at once, with no frame between. Screen coordinates grow upwards, so the top
    // is the distance between the two upper edges. Values are rounded to hundredths to allow exact
    // comparison. Hidden and ignored children are listed too, so an index is that of the child.
    std::vector<Box> BoxesAt(Vector2 size) {
        Parent.RectTransform().SetSize(size);
        ForceLayoutPass();
        const Rect outer = Parent.RectTransform().ScreenRect();
        std::vector<Box> boxes;
        for (const Object* child : Parent.Children()) {
            const Rect rect = child->RectTransform().ScreenRect();
            Box& box = boxes.emplace_back(Box{rect.X - outer.X, outer.YMax() - rect.YMax(), rect.Width, rect.Height});
            std::ranges::transform(box, box.begin(), [](float value) { return std::round(value * 100) / 100; });
        }
        return boxes;
    }

    std::vector<float> WidthsAt(float width) {
        std::vector<float> widths;
        std::ranges::transform(BoxesAt({width, 10}), std::back_inserter(widths), [](const Box& box) { return box[2]; });
        return widths;
    }
};

TEST_F(Layout, AnchorsPivotAndOffsetsAgree) {
    RectTransform& child = Object::CreateUi("child", &Parent).RectTransform();
    child.Stretch({.Left = 10, .Right = 20, .Top = 30, .Bottom = 40});
    // 400 - 10 - 20 = 370 wide and 300 - 30 - 40 = 230 tall. The size delta is what the parent's
    // size loses, and the centre moves by half the difference of the opposite margins: -5 and 5.
    EXPECT_THAT(BoxesAt({400, 300}), ElementsAre(Box{10, 30, 370, 230}));
    EXPECT_EQ(child.SizeDelta(), Vector2(-30, -70));
    EXPECT_EQ(child.LocalPosition(), Vector3(-5, 5, 0));
    EXPECT_THAT(BoxesAt({200, 100}), ElementsAre(Box{10, 30, 170, 30}));

    // Anchor and pivot are now both the upper right corner, and the size stays at the last 170 by
    // 30. The left edge is at 400 - 8 - 170 = 222.
    child.Pin({1, 1}, {-8, -4});
    EXPECT_THAT(BoxesAt({400, 300}), ElementsAre(Box{222, 4, 170, 30}));
    EXPECT_EQ(child.LocalRect(), (Rect{-170, -30, 170, 30}));
}

TEST_F(Layout, ARowGivesMinimumsThenPreferredSizesThenFlexibleShares) {
    auto& row = Parent.Add<HorizontalLayoutGroup>();
    AddChild({.Min = 20, .Preferred = 60});
    AddChild({.Min = 40, .Preferred = 200, .Flexible = 1});
    AddChild({.Min = 0, .Preferred = 40, .Flexible = 3, .Max = 130});

    // At 30 the minimums stand and overflow. At 180 half of the 240 between minimum and preferred
    // sizes is there, so each child gets half of its own gap. At 380 the spare 80 is split 1 to 3.
    // At 500 the third child stops at its maximum of 130, and what it cannot take goes to the
    // second.
    const std::pair<float, std::vector<float>> cases[] = {
        {30, {20, 40, 0}}, {180, {40, 120, 20}}, {300, {60, 200, 40}}, {380, {60, 220, 100}}, {500, {60, 310, 130}}};
    for (const auto& [width, expected] : cases) {
        EXPECT_THAT(WidthsAt(width), ElementsAreArray(expected)) << width;
    }

    row.SetShrinking(Shrinking::LargestFirst);
    // Only the widest child gives way, from 200 down to 80.
    EXPECT_THAT(WidthsAt(180), ElementsAre(60, 80, 40));
    // The widest stops at its minimum of 40, and the other two share the remaining 60 evenly.
    EXPECT_THAT(WidthsAt(100), ElementsAre(30, 40, 30));
}

TEST_F(Layout, AColumnPadsSpacesAlignsAndSkipsWhatIsHiddenOrIgnored) {
    Parent.Add<VerticalLayoutGroup>(
        GroupSettings{.Padding = {1, 3, 5, 7}, .Spacing = 2, .ChildAlignment = Alignment::LowerRight});
    AddChild({.Preferred = 30});
    AddChild({.Preferred = 500}, {.Preferred = 500}).SetActive(false);
    AddChild({.Preferred = 500}, {.Preferred = 500}).Require<LayoutElement>().SetIgnoreLayout(true);
    AddChild({.Preferred = 30, .Flexible = 1});
    AddChild({.Preferred = 30, .Place = Placement::Center});

    const auto boxes = BoxesAt({104, 100});
    // The padding is left 1, right 3, top 5, bottom 7. The inner right edge is 101, so a child of
    // 30 starts at 71. From the bottom the children end at 93, 81 and 69, with gaps of 2.
    EXPECT_EQ(boxes[0], (Box{71, 59, 30, 10}));
    EXPECT_EQ(boxes[3], (Box{1, 71, 100, 10}));
    EXPECT_EQ(boxes[4], (Box{36, 83, 30, 10}));
    // 5 + 7 for the padding, three children of 10 and two gaps of 2. The hidden and the ignored
    // child add neither height nor gap.
    EXPECT_EQ(MeasureOf(Parent, kVertical).Preferred, 46);
}

TEST_F(Layout, RowsWrapOrStackAndAreAsTallAsThatMakesThem) {
    auto& row = Parent.Add<HorizontalLayoutGroup>(GroupSettings{.Spacing = 5});
    AddChild({.Min = 10, .Preferred = 40}, {.Preferred = 20});
    AddChild({.Min = 10, .Preferred = 40});
    AddChild({.Min = 10, .Preferred = 40});

    row.SetWrapping(Wrapping::WhenPreferredOverflow);
    // Two children need exactly 40 + 5 + 40 = 85, which still fits. The third starts a new line
    // below the taller first child, at 20 + 5.
    EXPECT_THAT(BoxesAt({85, 100}), ElementsAre(Box{0, 0, 40, 20}, Box{45, 0, 40, 10}, Box{0, 25, 40, 10}));
    EXPECT_EQ(MeasureOf(Parent, kVertical).Preferred, 35);

    row.SetWrapping(Wrapping::WhenMinimumsOverflow);
    // The minimums need 40 with the gaps, so 85 holds one line of (85 - 10) / 3 each. At 35 the
    // third child wraps and has its line to itself.
    EXPECT_THAT(WidthsAt(85), ElementsAre(25, 25, 25));
    EXPECT_THAT(WidthsAt(35), ElementsAre(15, 15, 35));

    row.SetStackingWidth(400);
    // The limit itself already stacks: at 401 the children stand in a row, at 400 they lie below
    // each other at full width.
    EXPECT_EQ(BoxesAt({401, 100})[2], (Box{90, 0, 40, 10}));
    EXPECT_EQ(BoxesAt({400, 100})[2], (Box{0, 40, 400, 10}));
}

TEST_F(Layout, AGridFitsItsColumnsToTheWidth) {
    auto& grid = Parent.Add<GridLayoutGroup>(GridCells{.Width = 40, .Height = 15}, GroupSettings{.Spacing = 10});
    AddChild({});
    AddChild({}, {.Preferred = 30});
    AddChild({});
    // Three columns need 3 * 40 + 2 * 10 = 140, so 139 gives two. The fixed cell height overrides
    // the child's preferred 30.
    EXPECT_THAT(BoxesAt({139, 100}), ElementsAre(Box{0, 0, 40, 15}, Box{50, 0, 40, 15}, Box{0, 25, 40, 15}));
    EXPECT_EQ(BoxesAt({140, 100})[2], (Box{100, 0, 40, 15}));

    grid.SetCells({.Width = 40, .Stretch = true});
    // Two stretched columns share 130 - 10. Without a cell height each line is as tall as its
    // tallest child.
    EXPECT_THAT(BoxesAt({130, 100}), ElementsAre(Box{0, 0, 60, 30}, Box{70, 0, 60, 30}, Box{0, 40, 60, 10}));
    grid.SetCells({.Width = 40, .Stretch = true, .DropsEmptyColumns = true});
    // Twelve columns would fit, but only three have a child, so these share 620 - 20.
    EXPECT_THAT(WidthsAt(620), ElementsAre(200, 200, 200));
}

TEST_F(Layout, FittersFollowTheContentAndTheParent) {
    Object& fitted = AddChild({.Preferred = 300}, {.Min = 20, .Preferred = 80});
    fitted.Add<ContentSizeFitter>(FitMode::PreferredSize, FitMode::MinSize).SetParentMargin(10);
    Object::CreateUi("picture", &Parent).Add<AspectRatioFitter>(AspectMode::FitInParent, 2.f);

    EXPECT_THAT(BoxesAt({400, 100}), ElementsAre(Box{50, 40, 300, 20}, Box{100, 0, 200, 100}));
    // The preferred 300 is cut to 120 less a margin of 10 on both sides. The picture is now
    // limited by the width, and keeping its ratio of 2 makes it 60 tall.
    EXPECT_THAT(BoxesAt({120, 100}), ElementsAre(Box{10, 40, 100, 20}, Box{0, 20, 120, 60}));
}

TEST_F(Layout, AnAbsurdSizeDoesNotSpoilItsNeighbours) {
    Parent.Add<HorizontalLayoutGroup>().SetShrinking(Shrinking::LargestFirst);
    AddChild({.Preferred = std::numeric_limits<float>::infinity()});
    AddChild({.Preferred = std::numeric_limits<float>::quiet_NaN()});
    AddChild({.Preferred = 20});
    // The endless wish shrinks to what its neighbours leave, and the one that is not a number
    // counts as 0.
    EXPECT_THAT(WidthsAt(100), ElementsAre(80, 0, 20));
}

TEST_F(Layout, TextGrowsTallerAsItsColumnNarrowsAndPushesTheRestDown) {
    Parent.Add<VerticalLayoutGroup>();
    Paragraph("Everyone's orders are carried out together, in a fixed order of phases.").AddTo(Parent);
    AddChild({});
    const float oneLine = BoxesAt({1000, 500})[0][3];
    const auto narrow = BoxesAt({150, 500});
    EXPECT_GE(narrow[0][3], 3 * oneLine);
    // The child below starts exactly where the wrapped text ends.
    EXPECT_EQ(narrow[1][1], narrow[0][3]);
}

TEST_F(Layout, OnlyWhatChangedIsLaidOutAgain) {
    struct Counter final : UiComponent {
        int Passes = 0;
        void Arrange(Axis) override { ++Passes; }
    };
    LabelRef label;
    Handle<Counter> near;
    Handle<Counter> far;
    Ui.Show(Column(Row(Paragraph(label, "1")).With<Counter>().As(near), Row(Paragraph("2")).With<Counter>().As(far)));
    // Building the screen has already arranged both rows, so the counts start afresh here.
    near->Passes = far->Passes = 0;

    // Setting the same text or the same size again must not ask for a layout.
    label->SetText("1");
    near->RectTransform().SetSize(near->RectTransform().Size());
    EXPECT_EQ(Ui.Step(), 0);
    EXPECT_EQ(near->Passes, 0);

    // The second line makes the first row taller. The other row's content is unchanged, so it must
    // not be arranged again.
    label->SetText("1\n1");
    EXPECT_EQ(Ui.Step(), 1);
    EXPECT_GT(near->Passes, 0);
    EXPECT_EQ(far->Passes, 0);
}

TEST_F(Layout, ChangesMadeWhileHiddenShowWhenShownAgain) {
    ObjectRef box;
    LabelRef label;
    Ui.Show(Column(Column(Row(Paragraph(label, "short"))).As(box)));
    const float before = label->RectTransform().Width();
    box->SetActive(false);
    Ui.Step();
    // The label has its new text while no layout reaches it, so the change must be remembered
    // until the box is shown.
    label->SetText("a good deal longer");
    Ui.Step();
    box->SetActive(true);
    Ui.Step();
    EXPECT_GT(label->RectTransform().Width(), 2 * before);
}

TEST_F(Layout, TheCanvasFollowsTheScreensScaleAndSafeArea) {
    Parent.Add<SafeAreaFitter>();
    Ui.Resize({.Size = {800, 1600}, .Scale = 2, .Unsafe = {.Top = 100}});
    // 800 pixels at scale 2 are 400 units, and 1600 less the unsafe 100 at the top are 750. The
    // screen rectangle stays in pixels.
    EXPECT_EQ(Parent.RectTransform().Size(), Vector2(400, 750));
    EXPECT_EQ(Parent.RectTransform().ScreenRect(), (Rect{0, 0, 800, 1500}));

    Ui.Root().Require<Canvas>().SetScaleFactor(4);
    EXPECT_EQ(Parent.RectTransform().Size(), Vector2(200, 375));
}

}  // namespace
}  // namespace quorvel::engine
