#include "client/ui/widgets/effects.hpp"

#include <gmock/gmock.h>

#include "client/ui/screen_kit.hpp"
#include "engine/scene/transform.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

using namespace engine;
using testing::ElementsAre;

MATCHER_P2(Near, x, y, "") {
    return std::abs(arg.x - x) < 1e-4f && std::abs(arg.y - y) < 1e-4f;
}

struct EffectsTest : testing::Test, test::TestClient {};

TEST_F(EffectsTest, LinesAreBandsOfTheirWidth) {
    Object& object = Ui.Show(Blank("Lines"));
    auto& line = object.Add<StraightLine>();
    line.EndPosition = {10, 0};
    line.Width = 2;
    EXPECT_THAT(line.Geometry(), ElementsAre(Near(0, 1), Near(0, -1), Near(10, -1), Near(10, 1)));

    auto& curve = Blank("Curve").AddTo(object).Add<CurvedLine>();
    curve.EndPosition = {10, 0};
    curve.ControlPosition = {5, 8};
    curve.NumSegments = 10;
    curve.NumOn = 2;
    curve.NumOff = 1;
    std::vector<float> starts;
    for (const Quad& quad : curve.Geometry()) {
        starts.push_back(std::round((quad[0].x + quad[1].x) / 2 * 10) / 10);
    }
    // Segments 0, 1, 3, 4, 6, 7 and 9 of ten that start at x = 0, 1, 2 ...
    EXPECT_THAT(starts, ElementsAre(0, 1, 3, 4, 6, 7, 9));
    curve.EndPosition = curve.StartPosition;
    EXPECT_THAT(curve.Geometry().front()[0], Near(0, 0.5f));
}

TEST_F(EffectsTest, TheSpinnersSpokesPointRoundAndOneIsLit) {
    auto& spinner = Ui.Show(Blank("Spinner")).Add<LoadingSpinner>();
    spinner.NumSpokes = 0;
    EXPECT_TRUE(spinner.Geometry(0).empty());
    spinner.NumSpokes = 4;
    const auto spokes = spinner.Geometry(0);
    const auto tip = [](const LoadingSpinner::Spoke& spoke) { return (spoke.Corners[1] + spoke.Corners[2]) / 2.f; };
    EXPECT_THAT(tip(spokes[0]), Near(20, 0));
    EXPECT_THAT(tip(spokes[1]), Near(0, 20));
    EXPECT_THAT(tip(spokes[2]), Near(-20, 0));
    EXPECT_THAT(tip(spokes[3]), Near(0, -20));
    // Just after the turn of a period the first spoke is lit, and the one across from it is dark.
    const auto lit = spinner.Geometry(1);
    EXPECT_NEAR(lit[0].Color.R, spinner.GetColor().R, 0.01);
    EXPECT_NEAR(lit[2].Color.R, spinner.BackgroundColor.R, 0.01);
}

TEST_F(EffectsTest, APulseSwingsOnceAPeriod) {
    Object& object = Ui.Show(Blank("Pulse"));
    object.Add<PulsateScale>();
    float least = 10;
    float most = 0;
    for (int i = 0; i < 60; ++i) {
        Advance(17);
        least = std::min(least, object.Transform().LocalScale().x);
        most = std::max(most, object.Transform().LocalScale().x);
    }
    EXPECT_NEAR(least, 1, 0.01);
    EXPECT_NEAR(most, 1.1, 0.01);
    EXPECT_THROW(Blank("Bare").AddTo(object).Add<ImagePulsate>().Init(), std::exception);
}

// An attention ring throbs in its border as well as its alpha; an image without a border only fades.
TEST_F(EffectsTest, AThrobbingImageWidensItsBorderAndLeavesOneItLacks) {
    Object& object = Ui.Show(Blank("Ring").Size(40).Background(kWhite.WithAlpha(0.5f)).Border(kWhite, 2));
    Object& plain = Blank("Plain").Size(40).Background(kWhite.WithAlpha(0.5f)).AddTo(object);
    ImagePulsate& pulse = object.Add<ImagePulsate>().Init();
    pulse.OutlineDistanceToAdd = {3, 3};
    plain.Add<ImagePulsate>().Init();
    float thinnest = 10;
    float thickest = 0;
    for (int i = 0; i < 60; ++i) {
        Advance(17);
        const float width = object.Require<Panel>().Style().BorderWidth;
        thinnest = std::min(thinnest, width);
        thickest = std::max(thickest, width);
        EXPECT_EQ(plain.Require<Panel>().Style().BorderWidth, 0);
    }
    EXPECT_NEAR(thinnest, 2, 0.2);
    EXPECT_NEAR(thickest, 5, 0.2);
}

}  // namespace
}  // namespace quorvel
