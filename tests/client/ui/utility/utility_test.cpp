#include <cmath>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "client/platform/application/debug_switches.hpp"
#include "client/platform/application/device.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/assets.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/dump.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/utility/placement.hpp"
#include "client/ui/utility/shapes.hpp"
#include "client/ui/utility/text.hpp"
#include "client/ui/widgets/slider_helpers.hpp"
#include "engine/graphics/mesh.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "shared/viewmodels/storage/stored_options.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

using namespace engine;
using testing::ElementsAre;
using testing::HasSubstr;

struct UtilityTest : testing::Test, test::TestClient {};

Node Blocks(int count) {
    return Each(std::views::iota(0, count), [](int i) { return Blank(std::to_string(i)).Size(100); });
}

TEST_F(UtilityTest, AKeyedObjectGoesJustBeforeTheFirstLargerSibling) {
    Object& list = Ui.Show(Column(Blank("2 moved"), Blank("1"), Blank("2"), Blank("3")));
    Utility::SetSiblingIndex(list.Child(0), [](const Object& row) { return row.Name()[0]; });
    EXPECT_EQ(list.Child(2).Name(), "2 moved");
}

TEST_F(UtilityTest, ADropGoesToTheNearestSlotOrPastTheEnd) {
    const Object& column = Ui.Show(Column(Blocks(3)).Gap(0));
    EXPECT_EQ(Utility::GetSiblingIndexOfPosition(column, {50, 660}), 1);
    EXPECT_EQ(Utility::GetSiblingIndexOfPosition(column, {50, 490}), 3);
    const Object& grid = Ui.Show(Grid(400, Blocks(5)));
    EXPECT_EQ(Utility::GetSiblingIndexOfPosition(grid, {100, 640}), 3);
    EXPECT_EQ(Utility::GetSiblingIndexOfPosition(grid, {1200, 640}), 5);
}

TEST_F(UtilityTest, AListScrollsAnItemToItsMiddleOnlyIfAsked) {
    auto& list = Ui.Show(Scroll(Blocks(30)).Gap(0)).Require<ScrollView>();
    TweenRunnerZk runner;
    int arrivals = 0;
    Utility::ScrollItemIntoCenter(runner, list.Content().Child(7), list, true, [&] { ++arrivals; });
    EXPECT_EQ(arrivals, 1);
    Utility::ScrollItemIntoCenter(runner, list.Content().Child(15), list, true, [&] { ++arrivals; });
    Advance(300);
    EXPECT_EQ(arrivals, 2);
    EXPECT_EQ(Ui.CenterOf("15").y, 400);
}

TEST_F(UtilityTest, ASliderAndItsBoxFollowEachOtherWithoutEchoes) {
    SliderRef slider;
    InputFieldRef box;
    Ui.Show(Column(FractionSlider(slider, 0, 10), TextField(box)));
    Utility::LinkSliderAndTextBox(*slider, *box);
    Fill(box, "2.50x");
    EXPECT_EQ(slider->Value(), 2.5);
    EXPECT_EQ(box->Text(), "2.50x");
    slider->SetValue(7.26f);
    EXPECT_EQ(box->Text(), "7.3");
    EXPECT_EQ(slider->Value(), 7.26f);

    PmqExtenz::DisableLetters(*box);
    Fill(box, "a-é5Ж. ");
    EXPECT_EQ(box->Text(), "-5. ");
}

TEST_F(UtilityTest, ALargeNumberSliderAndItsFieldTakeUnitSuffixesAndOutliveEachOther) {
    SliderRef control;
    InputFieldRef box;
    Ui.Show(Column(FractionSlider(control, 0, 1), TextField(box)));
    SliderDouble slider(*control);
    slider.SetMaxValue(1e12);
    Utility::LinkSliderAndTextBoxLargeNumbers(slider, *box);
    Fill(box, "35M");
    EXPECT_NEAR(slider.Value() / 35e6, 1, 1e-6);
    EXPECT_EQ(box->Text(), "35M");
    Fill(box, "lots");
    EXPECT_NEAR(slider.Value() / 35e6, 1, 1e-6);
    slider.SetValue(1234.5);
    EXPECT_EQ(box->Text(), "1.23K");
    slider.SetValue(7.25);
    EXPECT_EQ(box->Text(), "7.25");

    box->Owner().Destroy();
    Ui.Step();
    slider.SetValue(99);
    EXPECT_NEAR(slider.Value(), 99, 1e-3);
}

TEST_F(UtilityTest, ALongTapMustStayPutForASecond) {
    int taps = 0;
    Ui.Show(Blank().With<LongTapDetector>([&] { ++taps; }));
    for (const auto& [heldMs, drift, expected] : {std::tuple(1100, 7, 1), {1100, 8, 0}, {800, 0, 0}}) {
        Ui.Pointer(PointerPhase::Down, {100, 100});
        Ui.Pointer(PointerPhase::Move, {100 + drift, 100});
        Advance(heldMs);
        Ui.Pointer(PointerPhase::Up, {100 + drift, 100});
        Advance(1000);
        EXPECT_EQ(std::exchange(taps, 0), expected) << heldMs << " " << drift;
    }
}

TEST_F(UtilityTest, AnIntervalRunsUntilItDeclines) {
    int calls = 0;
    PmqExtenz::StartInterval(Controller(), 1, [&] { return ++calls < 3; });
    Advance(1500);
    EXPECT_EQ(calls, 1);
    Advance(4000);
    EXPECT_EQ(calls, 3);
}

TEST_F(UtilityTest, TextIsCensoredOnRequestAndOnlyWebLinksOpen) {
    EXPECT_EQ(Utility::Censor("BullSHIT!"), "BullSHIT!");
    ConfigurationVM::CensorInappropriateWords.Set(true);
    EXPECT_EQ(Utility::Censor("BullSHIT!"), "Bull****!");
    EXPECT_EQ(Utility::MakeLink(" HTTPS://a.example "), "HTTPS://a.example");
    Utility::FollowLink(Stack(), "file:///etc/passwd");
    Utility::FollowLink(Stack(), Utility::MakeLink(" a.example "));
    EXPECT_THAT(OpenedUrls, ElementsAre("http://a.example"));
}

TEST_F(UtilityTest, EveryPlayerColourCanBePainted) {
    for (const GameColor color : GameColor::AllColors()) {
        EXPECT_NO_THROW(PlayerSwatch({}, color)) << color.Name();
    }
    EXPECT_FALSE(Assets::GetSprite("Missing"));
    EXPECT_EQ(Utility::Int32FromColor({0.999f, 0.5f, 0}), 0xFE7F00);
    EXPECT_EQ(Utility::ColorToHexString({255, 16, 0, 7}), "#FF1000");
}

// Text on a player's colour can be read on the colour as it is drawn, which is darker than the palette's.
TEST_F(UtilityTest, TextOnAPlayersColourReadsOnItAsDrawn) {
    for (const GameColor color : GameColor::AllColors()) {
        const engine::Color fill = Utility::ColorFromGameColor(color);
        const engine::Color text = Utility::TextOnGameColor(color);
        const auto luminance = [](const engine::Color& c) { return 0.299f * c.R + 0.587f * c.G + 0.114f * c.B; };
        EXPECT_GT(std::abs(luminance(text) - luminance(fill)), 0.3f) << color.Name();
    }
    EXPECT_EQ(Utility::TextOnGameColor(GameColor{5}), kWhite) << "red";
    EXPECT_EQ(Utility::TextOnGameColor(GameColor{16}), kBlack) << "yellow";
    EXPECT_EQ(Utility::TextOnGameColor(GameColor{2}), Utility::ColorFromInt32(0xCCCCCC)) << "purple";
}

// Every player's colour reads on the dark map as the map draws it: a vivid one that would be near black there, as
// blue, is lifted and keeps its hue; black and the greys keep theirs.
TEST_F(UtilityTest, AVividColourThatWouldSinkIntoTheDarkMapIsLiftedAndKeepsItsHue) {
    const auto lightness = [](const engine::Color& c) { return 0.2126f * c.R + 0.7152f * c.G + 0.0722f * c.B; };
    const engine::Color blue = Utility::Calm(Utility::ColorFromInt32(0x0000ff));
    EXPECT_GE(lightness(blue), 0.199f);
    EXPECT_GT(blue.B, 2 * std::max(blue.R, blue.G)) << "still blue";
    for (const GameColor color : GameColor::AllColors()) {
        const engine::Color raw = Utility::ColorFromInt32(color.IntColor());
        const float purity = std::max({raw.R, raw.G, raw.B}) - std::min({raw.R, raw.G, raw.B});
        if (purity >= 0.5f) {
            EXPECT_GE(lightness(Utility::ColorFromGameColor(color)), 0.199f) << color.Name();
        }
    }
    const engine::Color black = Utility::Calm(Utility::ColorFromInt32(0x100C08));
    EXPECT_LT(lightness(black), 0.06f) << "black stays black";
}

TEST_F(UtilityTest, DeviceAndDeveloperSettingsAreStored) {
    const auto bucket = LocalStorageVM::SharedBucket();
    const std::string token = Utility::DeviceToken();
    EXPECT_EQ(bucket->Get<std::string>("AnalyticsID"), token);
    bucket->SetValue("DebugSettings", std::string("{broken"));
    EXPECT_EQ(DebugSettings::Get(), nullptr);
    const JsonValue settings{{"Supports32BitVertices", false}};
    DebugSettings::Set(&settings);
    EXPECT_FALSE(Utility::Supports32BitVertices());
    DebugWords::Set(" aap, NoSocket,TickSpeed_3 ");
    EXPECT_TRUE(DebugWords::Has("aap"));
    EXPECT_FALSE(DebugWords::Has("NoSocket"));
    EXPECT_EQ(DebugWords::After("TickSpeed_"), "3");
}

TEST_F(UtilityTest, ADumpLeavesOutHiddenObjectsAndPasswords) {
    InputFieldRef password;
    Ui.Show(Column(PasswordField(password), Column(Line("Tucked away")).Hidden(), Line("In plain sight")));
    password->SetText("s3cret");
    EXPECT_THAT(Utility::DumpTree(true, true),
                testing::AllOf(HasSubstr("In plain sight"), Not(HasSubstr("s3cret")), Not(HasSubstr("Tucked away"))));
}

TEST(ShapesTest, OutlinesAndTheirTriangles) {
    const Vector2 square[] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    const auto stroke = BuildStroke::MakeVertices(square, 0.5f, false, 0);
    EXPECT_NEAR(stroke[2].x, 1.354, 0.001);
    EXPECT_NEAR(stroke[3].y, 0.646, 0.001);
    const auto ring = BuildStroke::MakeTriangles(8, 0);
    EXPECT_THAT(std::vector(ring.begin() + 18, ring.end()), ElementsAre(6, 7, 0, 7, 1, 0));

    const auto outline = Utility::CreateRoundedRectangle(1, {10, 6});
    EXPECT_LT(glm::distance(outline[1], Vector3(-4.5f, -2.866f, 0)), 0.001);
    EXPECT_LT(glm::distance(outline[11], Vector3(5, 2, 0)), 0.001);
    const std::string circle =
        Utility::DumpMesh(*Utility::CreateCircleMesh(1, 3), true, false)["submeshes"][0]["triangles"];
    EXPECT_EQ(circle, "0, 2, 1, 0, 3, 2, 0, 1, 3");
    EXPECT_NEAR(Utility::AngleDistance(0.1f, Utility::TwoPi - 0.1f), 0.2, 0.001);
}

}  // namespace
}  // namespace quorvel
