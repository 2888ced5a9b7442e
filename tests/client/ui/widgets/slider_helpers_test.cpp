#include "client/ui/widgets/slider_helpers.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "engine/controls/slider.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

using namespace engine;
using testing::ElementsAre;
using testing::ElementsAreArray;

struct SliderHelpersTest : testing::Test, test::TestClient {
    SliderRef Armies;
    Handle<SliderTickMarks> Marks;

    SliderHelpersTest() {
        Ui.Show(Column(SliderBar(Armies, 0, 6)).Width(600).Hug());
        PmqExtenz::SetSliderTicks(*Armies, false);
        EXPECT_FALSE(Armies->Owner().GetInChildren<SliderTickMarks>());
        PmqExtenz::SetSliderTicks(*Armies, true);
        Marks = Armies->Owner().GetInChildren<SliderTickMarks>();
        Settle();
    }

    std::vector<int> Values() const {
        std::vector<int> values;
        for (const auto& tick : Marks->Ticks()) {
            values.push_back(tick.Value);
        }
        return values;
    }
};

TEST_F(SliderHelpersTest, SmallScalesShowEveryValueAndLargeOnesTenSpreadTicks) {
    const float w = Marks->RectTransform().Width();
    EXPECT_THAT(Values(), ElementsAre(0, 1, 2, 3, 4, 5, 6));
    EXPECT_FLOAT_EQ(Marks->Ticks()[0].LabelWidth, w / 6 - 2.4f);
    Armies->SetRange(0, 12);
    PmqExtenz::SetSliderTicks(*Armies, true);
    EXPECT_EQ(Values().size(), 13u);
    // A long scale counts in even steps, as a ruler does, and ends at its maximum.
    Marks->Set(100, 50);
    EXPECT_THAT(Values(), ElementsAre(0, 20, 40, 60, 80, 100, 50));
    const auto ticks = Marks->Ticks();
    EXPECT_EQ(ticks.back().Name, "highlighted");
    EXPECT_FLOAT_EQ(ticks.back().X, 0);
    EXPECT_FLOAT_EQ(ticks.front().LabelWidth, w / 5 - 2.4f);
    Marks->Set(100, 150);
    EXPECT_EQ(Values().size(), 6u);
    Marks->Set(16, std::nullopt);
    EXPECT_THAT(Values(), ElementsAre(0, 2, 4, 6, 8, 10, 12, 14, 16));
    Marks->Set(23, std::nullopt);
    EXPECT_THAT(Values(), ElementsAre(0, 5, 10, 15, 20, 23));
    // A step that would crowd the maximum's label gives way to it.
    Marks->Set(21, std::nullopt);
    EXPECT_THAT(Values(), ElementsAre(0, 5, 10, 15, 21));
    Marks->Set(100000, std::nullopt);
    EXPECT_THAT(Values(), ElementsAre(0, 20000, 40000, 60000, 80000, 100000));
    Marks->Set(100, 40);
    EXPECT_TRUE(Marks->Ticks()[2].IsHighlight);
    Settle();
    EXPECT_TRUE(Ui.Has("backing"));
    EXPECT_TRUE(Ui.Has("Digit_5_100"));
    PmqExtenz::SetSliderTicks(*Armies, false);
    EXPECT_FALSE(Marks->Owner().IsActiveSelf());
}

TEST_F(SliderHelpersTest, AScaleWithNothingToChooseStillReadsZero) {
    // A territory with no armies to send gives a scale of the single value 0: its label has no neighbour to share
    // the width with and must not shrink to an ellipsis.
    Armies->SetRange(0, 0);
    PmqExtenz::SetSliderTicks(*Armies, true);
    Settle();
    ASSERT_THAT(Values(), ElementsAre(0));
    const auto* zero = Ui.Find("Digit_0_0").Get<Label>();
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->Shown().PlainText(), "0");
    EXPECT_FALSE(zero->Shown().IsTruncated());
}

TEST_F(SliderHelpersTest, AShortSliderLabelsEverySecondTickAndTheMarkedValueWithNoNumberCutShort) {
    // As in the attack dialog on a phone: fourteen armies on a slider some 190 wide.
    SliderRef narrow;
    Ui.Show(Row(Column(SliderBar(narrow, 0, 14)).Width(190), Spacer()));
    PmqExtenz::SetSliderTicks(*narrow, true, 10, 16, {}, std::nullopt, 3);
    Settle();
    const SliderTickMarks& marks = narrow->Owner().RequireInChildren<SliderTickMarks>();
    std::vector<int> ticked;
    std::vector<int> labelled;
    for (const auto& tick : marks.Ticks()) {
        ticked.push_back(tick.Value);
        if (tick.Labelled) {
            labelled.push_back(tick.Value);
        }
    }
    EXPECT_EQ(ticked.size(), 15u) << "every value keeps its tick";
    EXPECT_THAT(labelled, ElementsAre(0, 3, 6, 8, 10, 12, 14));
    for (const int value : labelled) {
        const auto* label = Ui.Find(fmt::format("Digit_{}_{}", value, value)).Get<Label>();
        ASSERT_TRUE(label) << value;
        EXPECT_FALSE(label->Shown().IsTruncated()) << value;
    }
    EXPECT_EQ(marks.Owner().Children().size(), labelled.size()) << "no label under the others";
}

TEST_F(SliderHelpersTest, ADoubleSliderScalesBeyondTheRangeOfFloatsQuietly) {
    SliderDouble slider(*Armies);
    int heard = 0;
    slider.OnValueChanged([&](double) { ++heard; });
    slider.SetMaxValue(2e39);
    EXPECT_NEAR(slider.Scale(), 2e39 / SliderDouble::kLargestFloat * 2, 1e-6);
    slider.SetValue(1e39);
    EXPECT_NEAR(slider.Value() / 1e39, 1, 1e-6);
    EXPECT_NEAR(slider.MaxValue() / 2e39, 1, 1e-6);
    EXPECT_EQ(heard, 1);
}

}  // namespace
}  // namespace quorvel
