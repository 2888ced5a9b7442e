/*
 * Checks the controls from which the settings pages are built, each shown by itself and worked
 * through its box, check box or buttons. What they share is a round trip: a value that is set must
 * come back unchanged from the getter unless the player edits it. An optional setting reads as
 * absent while its check box is off, whatever its box holds. Several tests therefore write to the
 * box directly and then ask for the state.
 */
#include "client/screens/create/settings/setting_controls.hpp"

#include <gtest/gtest.h>

#include "client/screens/create/settings/distribution_setting.hpp"
#include "client/ui/animation/panel_animations.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/toggle.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

struct SettingControls : testing::Test, test::TestClient {
    template <class T, class... Args>
    T& Make(Args&&... args) {
        // Each control takes the stack as its first argument, so it is supplied here and a test
        // passes just the rest.
        return Ui.Show<T>(StackRef(Stack()), std::forward<Args>(args)...);
    }
};

TEST_F(SettingControls, AnAbsentValueLeavesTheSliderShutAndReadsAbsentWhateverTheBoxHolds) {
    auto& control = Make<CheckBoxAndSliderSetting>("Army cap", SliderRange<int>{"Times income", 1, 10, 3});
    control.SetState(std::nullopt);
    control.Box->SetText("7");
    EXPECT_FALSE(control.Check->IsOn());
    EXPECT_FALSE(control.Slide->IsExpanded());
    EXPECT_EQ(control.GetState(), std::nullopt);

    control.SetState(5);
    EXPECT_TRUE(control.Slide->IsExpanded());
    EXPECT_EQ(control.GetState(), 5);
    control.Box->SetText("five");
    EXPECT_EQ(control.GetState(), 0) << "a box without a number reads as 0, for the setting's check to refuse";
}

// The check box opens its slider with a slide, as the player turns it on, and folds it away again.
TEST_F(SettingControls, TheCheckBoxSlidesItsSliderOpenAndShut) {
    auto& control = Make<CheckBoxAndSliderSetting>("Army cap", SliderRange<int>{"Times income", 1, 10, 3});
    control.SetState(std::nullopt);
    engine::Object& panel = control.Slide->Owner();
    EXPECT_FALSE(panel.IsActiveSelf());

    Click(control.Check);
    // A moment into the slide the height lies between nothing and full, and 500 later it is at
    // rest. On the way shut the panel remains active until the slide ends.
    Advance(60);
    const float sliding = panel.RectTransform().LocalRect().Height;
    Advance(500);
    const float open = panel.RectTransform().LocalRect().Height;
    EXPECT_TRUE(control.Slide->IsExpanded());
    EXPECT_GT(sliding, 0);
    EXPECT_LT(sliding, open) << "it slides rather than jumps";

    Click(control.Check);
    Advance(60);
    EXPECT_TRUE(panel.IsActiveSelf()) << "on its way shut";
    Advance(500);
    EXPECT_FALSE(panel.IsActiveSelf());
    EXPECT_EQ(control.GetState(), std::nullopt);
}

TEST_F(SettingControls, ADecimalBoxLeftAsItWasFilledGivesBackTheExactValue) {
    auto& control =
        Make<FloatingCheckBoxAndSliderSetting>("Army cap", "Cap armies", SliderRange<double>{"Times income", 1, 10, 3});
    control.SetState(2.125);
    // The box shows two decimals, so 2.125 reads as 2.13. Parsing that text would change a setting
    // that nobody touched, hence the exact value is returned until the text is edited.
    EXPECT_EQ(control.Box->Text(), "2.13");
    EXPECT_EQ(control.GetState(), 2.125);

    control.Box->SetText("2.5");
    EXPECT_EQ(control.GetState(), 2.5);
}

TEST_F(SettingControls, ADecimalBoxWithoutANumberIsRefusedByNameOnlyWhileTheCheckBoxIsOn) {
    auto& control =
        Make<FloatingCheckBoxAndSliderSetting>("Army cap", "Cap armies", SliderRange<double>{"Times income", 1, 10, 3});
    control.SetState(4.0);
    control.Box->SetText("lots");
    // The argument decides whether a refusal is announced: with false the bad text is refused
    // silently, with true an alert names the setting.
    EXPECT_FALSE(control.Validate(false));
    EXPECT_EQ(AlertText(), std::nullopt);
    EXPECT_FALSE(control.Validate(true));
    Settle();
    EXPECT_EQ(AlertText(), "Please type a number into the box for \"Army cap\"");

    // The box still holds "lots", but with the check box off it is not read, so validation passes
    // and the state is absent.
    control.Check->SetIsOn(false);
    EXPECT_TRUE(control.Validate(true));
    EXPECT_EQ(control.GetState(), std::nullopt);
}

TEST_F(SettingControls, AListReportsNothingWhileRadioButtonsReportTheButtonTurnedOn) {
    auto& list = Make<DropDownSetting>("Move order", std::vector<std::string>{"Cycle", "Random", "No luck"});
    // No button is on yet, and that is an error rather than some default index. Setting 3 fails as
    // well, as three entries have the indexes 0 to 2.
    EXPECT_THROW(list.GetState(), std::exception);
    list.SetState(2);
    EXPECT_TRUE(list.Buttons[2]->IsOn());
    EXPECT_EQ(list.GetState(), 2);
    EXPECT_THROW(list.SetState(3), std::exception);

    std::vector<int> reported;
    auto& radio = Make<RadioButtonSetting>("Fog", std::vector<std::string>{"None", "Light", "Normal"},
                                           [&](int index) { reported.push_back(index); });
    radio.SetState(1);
    Click(radio.Buttons[2]);
    // Both ways of turning a button on are reported, SetState(1) as well as the click on 2. The
    // button that goes off as a result adds no entry.
    EXPECT_EQ(reported, (std::vector<int>{1, 2}));
    EXPECT_EQ(radio.GetState(), 2);
}

TEST_F(SettingControls, OnlyASettingWithAPageHasAWikiButton) {
    ZkUtility::SetWikiRoot("https://wiki.play.example/");
    auto& without = Make<CheckBoxSetting>("Multi-attack");
    auto& with = Make<SliderSetting>(SliderRange<int>{"Base income", 0, 30, 5}, "Base income");
    EXPECT_FALSE(without.WikiBtn->Owner().IsActiveSelf());
    EXPECT_TRUE(with.WikiBtn->Owner().IsActiveSelf());
    // Nothing was set, so the control starts at 5, the last number of its range.
    EXPECT_EQ(with.GetState(), 5);
    with.Box->SetText("12");
    EXPECT_EQ(with.GetState(), 12);
}

TEST_F(SettingControls, WastelandsSwitchedOffKeepTheSizeTheyWereGiven) {
    auto& control = Make<WastelandSetting>();
    // A count of 0 switches the setting off. The size of 50 is remembered behind the check box,
    // while the boxes hold defaults for a player who switches it on.
    control.SetNumAndSize(0, 50);
    EXPECT_EQ(control.GetNumWastelands(), 0);
    EXPECT_EQ(control.GetWastelandSize(), 50) << "an untouched page must not write the default or 0 back";
    EXPECT_EQ(control.WastelandCountBox->Text(), "5");
    control.Check->SetIsOn(true);
    EXPECT_EQ(control.GetNumWastelands(), 5);
    // Once switched on, the values come from the boxes, so the remembered 50 gives way to the
    // default of 100.
    EXPECT_EQ(control.GetWastelandSize(), 100);

    control.SetNumAndSize(3, 350);
    EXPECT_EQ(control.GetWastelandSize(), 350) << "beyond the slider's range the box keeps the number";
}

TEST_F(SettingControls, CommerceGivesBackWhatItWasGivenAndExplainsThePrices) {
    auto& control = Make<CommerceSetting>();
    // In the second case the multiplier is 0 and must come back as 0, not as absent. The last case
    // leaves 4 and 7 in place, which the explanations below are checked against.
    for (const auto& [multiplier, city] :
         {std::pair<std::optional<int>, std::optional<int>>{std::nullopt, std::nullopt}, {0, std::nullopt}, {4, 7}}) {
        control.Set(multiplier, city);
        EXPECT_EQ(control.GetMultiplier(), multiplier);
        EXPECT_EQ(control.GetCityBaseCost(), city);
    }
    EXPECT_EQ(control.MultiplierLabel->Text(), GameSettings::ComerceArmyMultiplierExplanation(4));
    EXPECT_EQ(control.CityLabel->Text(), GameSettings::CommerceCityCostExplanation(7));
}

}  // namespace
}  // namespace quorvel
