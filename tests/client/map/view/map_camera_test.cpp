#include "client/map/view/map_camera.hpp"

#include <gmock/gmock.h>

#include "engine/scene/object.hpp"
#include "engine/world/camera.hpp"
#include "shared/foundation/core/logging.hpp"
#include "tests/support/map_view/map_stage.hpp"
#include "tests/support/maps/generated_maps.hpp"

namespace quorvel::test {
namespace {

using engine::Vector2;

/// A camera over nothing but the bounds of a map, as a map of the given size in the drawing's units gives them.
struct BoundedCamera {
    explicit BoundedCamera(Vector2 svgSize)
        : Object(engine::Object::Create("WorldCamera")),
          Camera(Object.Add<engine::Camera>(engine::CameraSettings{.FieldOfView = 30, .FarClipPlane = 200})),
          Map(Camera) {
        Object.Transform().SetPosition({0, 0, -50});
        Map.SetMapBounds(engine::Rect::FromMinMax({0, -svgSize.y / 100}, {svgSize.x / 100, 0}));
        Map.ZoomToFit();
    }
    ~BoundedCamera() { Object.Destroy(); }

    engine::Object& Object;
    engine::Camera& Camera;
    MapCamera Map;
};

TEST(MapCameraBounds, LeaveTheOverdragAndTheBufferAroundTheMap) {
    Driver ui;
    struct Case {
        Vector2 Size;
        float OverDrag, Buffer;
        Vector2 Boundary, Min, Max;
    };
    for (const Case& c : {Case{{1000, 1000}, 0.5f, 1.5f, {12, 12}, {-2, -12}, {12, 2}},
                          Case{{2000, 1000}, 0.75f, 2.25f, {23, 13}, {-3, -13}, {23, 3}}}) {
        SCOPED_TRACE(fmt::format("{}x{}", c.Size.x, c.Size.y));
        const BoundedCamera camera(c.Size);
        EXPECT_FLOAT_EQ(camera.Map.OverDrag(), c.OverDrag);
        EXPECT_FLOAT_EQ(camera.Map.OverdragMargin(), c.OverDrag);
        EXPECT_FLOAT_EQ(camera.Map.Buffer(), c.Buffer);
        EXPECT_EQ(camera.Map.Boundary(), c.Boundary);
        EXPECT_EQ(camera.Map.BoundaryMin(), c.Min);
        EXPECT_EQ(camera.Map.BoundaryMax(), c.Max);
    }

    // Fully zoomed out, the view shows the map with its margins, the map in the middle.
    const BoundedCamera square({1000, 1000});
    const MapCamera& camera = square.Map;
    EXPECT_FLOAT_EQ(camera.Distance(), camera.FarthestDistance());
    EXPECT_FLOAT_EQ(camera.FarthestDistance(), camera.RawZoomLevelToSeeRect({12, 12}));
    const Vector2 bottom = *camera.ScreenToMap({640, 0});
    const Vector2 top = *camera.ScreenToMap({640, 800});
    EXPECT_NEAR(top.y - bottom.y, 12, 0.01f) << "the height decides on a wide screen";
    EXPECT_NEAR((top.y + bottom.y) / 2, -5, 0.01f);
    EXPECT_NEAR(top.x, 5, 0.01f);
}

TEST(MapCameraBounds, TheBufferIsSetInOverdragsAndLoggedWithTheMap) {
    Driver ui;
    std::string log;
    LoggingVM::Init([&](std::string_view area, std::string_view line) { log += fmt::format("{}: {}\n", area, line); });
    const std::shared_ptr<void> stopLogging(nullptr, [](void*) { LoggingVM::Init(nullptr); });
    const float buffer = std::exchange(MapCamera::Tuned().MapBuffer, 0.f);
    const BoundedCamera bare({1000, 1000});
    MapCamera::Tuned().MapBuffer = buffer;
    EXPECT_FLOAT_EQ(bare.Map.Buffer(), 0);
    EXPECT_EQ(bare.Map.Boundary(), Vector2(10.5f, 10.5f));
    EXPECT_EQ(bare.Map.BoundaryMin(), Vector2(-0.5f, -10.5f));

    const BoundedCamera wide({2000, 1000});
    EXPECT_THAT(log, testing::HasSubstr("CameraManager: Done loading map. screenSize=1280,800 svgSize=(2000, 1000) "
                                        "overdrag=0.75 buffer=2.25 boundary=(23, 13) camZoomMax="));
    EXPECT_THAT(log, testing::HasSubstr(fmt::format("camZoomMax={}\n", wide.Map.FarthestDistance())));
}

TEST(MapCameraBounds, AreFittedAfreshWhenTheMapsScreenShowsAgain) {
    Driver ui;
    BoundedCamera square({1000, 1000});
    MapCamera& camera = square.Map;
    const engine::Vector3 centred = square.Object.Transform().Position();
    // Fully zoomed out, a player who panned a little is put back in the middle.
    camera.Pan({0, -40});
    ASSERT_NE(square.Object.Transform().Position(), centred);
    camera.SceneActivated("FromLeft");
    EXPECT_EQ(square.Object.Transform().Position(), centred);

    // Zoomed in, the view stays where the player left it.
    camera.Zoom(6, {300, 300});
    const engine::Vector3 zoomedIn = square.Object.Transform().Position();
    camera.SceneActivated("None");
    EXPECT_EQ(square.Object.Transform().Position(), zoomedIn);
}

// The window goes from an upright phone to a desktop and back, and the screen's panels move with it: a bar along
// the phone's bottom, a panel down the desktop's right. The panels may reach the camera with the new size, or a frame
// after it.
TEST(MapCameraResize, KeepsWhatWasInViewClearOfThePanels) {
    struct Layout {
        engine::ScreenInfo Screen;
        engine::Insets Reserved;
    };
    const Layout phone{kPhoneScreen, {.Bottom = 140}};
    const Layout desktop{kDesktopScreen, {.Right = 420}};
    const auto freeMiddle = [](const Layout& layout) {
        const engine::Insets& r = layout.Reserved;
        const Vector2 size(layout.Screen.Size);
        return Vector2((r.Left + size.x - r.Right) / 2, (r.Bottom + size.y - r.Top) / 2);
    };
    struct Case {
        const Layout* From;
        const Layout* To;
        bool PanelsLater;
    };
    for (const Case& c : {Case{&phone, &desktop, false}, Case{&phone, &desktop, true}, Case{&desktop, &phone, false},
                          Case{&desktop, &phone, true}}) {
        SCOPED_TRACE(fmt::format("{}x{} to {}x{}, the panels {}", c.From->Screen.Size.x, c.From->Screen.Size.y,
                                 c.To->Screen.Size.x, c.To->Screen.Size.y,
                                 c.PanelsLater ? "a frame later" : "with it"));
        Driver ui;
        ui.Resize(c.From->Screen);
        BoundedCamera wide({2000, 1000});
        MapCamera& camera = wide.Map;
        camera.SetReservedSpace(c.From->Reserved);
        camera.ZoomToFit();
        const auto resize = [&] {
            ui.Resize(c.To->Screen);
            if (c.PanelsLater) {
                camera.Tick(0);
                camera.Tick(0);
            }
            camera.SetReservedSpace(c.To->Reserved);
            camera.Tick(0);
        };
        resize();

        // Left as it opened, the map is fitted to the new screen, beside the panels, as if it had opened there: the
        // whole map on the desktop, its whole height on the phone.
        const float fitted = camera.Distance();
        const Vector2 fittedAt(camera.Current());
        camera.ZoomToFit();
        EXPECT_NEAR(fitted, camera.Distance(), 1e-3f);
        EXPECT_NEAR(glm::distance(fittedAt, Vector2(camera.Current())), 0, 1e-3f);
        const Vector2 topLeft = camera.MapToScreen({0, 0, 0});
        const Vector2 bottomRight = camera.MapToScreen({20, -10, 0});
        EXPECT_GE(topLeft.y, c.To->Reserved.Bottom);
        EXPECT_GE(bottomRight.y, c.To->Reserved.Bottom - 1);
        if (c.To->Reserved.Right > 0) {
            EXPECT_LE(bottomRight.x, c.To->Screen.Size.x - c.To->Reserved.Right + 1) << "the map lies under the panel";
        }
        EXPECT_NEAR((topLeft.x + bottomRight.x) / 2, freeMiddle(*c.To).x, 1);

        if (c.To == &phone) {
            // Once the resize is over, a panel that changes on its own fits the map left as it opened to what is
            // free, and leaves one that the player panned across where it is.
            camera.Tick(0);
            camera.Tick(0);
            camera.SetReservedSpace({.Bottom = 200});
            const engine::Vector3 refitted = camera.Current();
            camera.ZoomToFit();
            EXPECT_NEAR(glm::distance(camera.Current(), refitted), 0, 1e-3f);
            camera.Pan({60, 0});
            const engine::Vector3 panned = camera.Current();
            camera.SetReservedSpace(c.To->Reserved);
            EXPECT_NEAR(glm::distance(camera.Current(), panned), 0, 1e-3f) << "the panel re-fitted the map";
        }

        // Zoomed in, what was in the middle of the free area stays there, at the same distance.
        ui.Resize(c.From->Screen);
        camera.SetReservedSpace(c.From->Reserved);
        camera.Tick(0);
        camera.ZoomToFit();
        camera.Zoom(5, freeMiddle(*c.From) + Vector2(20, 30));
        const Vector2 shown = *camera.ScreenToMap(freeMiddle(*c.From));
        const float distance = camera.Distance();
        resize();
        EXPECT_NEAR(camera.Distance(), distance, 1e-3f);
        const Vector2 now = camera.MapToScreen({shown, 0});
        EXPECT_NEAR(glm::distance(now, freeMiddle(*c.To)), 0, 0.5f) << "now at " << now.x << "," << now.y;
        // Later the panels change alone, and the map stays still.
        camera.Tick(0);
        camera.Tick(0);
        camera.SetReservedSpace({});
        EXPECT_NEAR(glm::distance(camera.MapToScreen({shown, 0}), now), 0, 0.5f);
    }
}

/// A map of twenty rows of twenty, seen closer than fully zoomed out, with the map's input over the whole window.
struct MapDrag : testing::Test {
    GeneratedMap map = GridOfTerritories(400);
    Driver ui;
    MapStage stage{ui, map.Details, map.Vision};
    MapCamera& camera = stage.Map.MapCamera();

    void SetUp() override {
        camera.Zoom(4, {640, 400});
        ui.Settle();
    }
    /// The world's x at the screen's right edge, and at its left.
    float ViewRight() const { return camera.ScreenToMap({1280, 400})->x; }
    float ViewLeft() const { return camera.ScreenToMap({0, 400})->x; }
    /// How far a pixel of the pointer's move takes the map.
    float WorldPerPixel() const { return (ViewRight() - ViewLeft()) / 1280; }
    /// Moves the pointer a frame at a time, without letting go.
    void PullLeft(Vector2 from, float pixels, int steps) {
        for (int step = 1; step <= steps; ++step) {
            ui.Pointer(engine::PointerPhase::Move, from - Vector2(pixels * step / steps, 0));
        }
    }
};

TEST_F(MapDrag, PastTheBoundsTheMapResistsAndSpringsBack) {
    const float margin = camera.OverdragMargin();
    const float bound = camera.BoundaryMax().x;
    const float toBound = bound - ViewRight();
    ASSERT_GT(toBound, 0) << "the view starts inside the bounds";
    const float perPixel = WorldPerPixel();

    // Within the bounds the map follows the hand, up to them.
    Vector2 hand(1000, 400);
    ui.Pointer(engine::PointerPhase::Down, hand);
    PullLeft(hand, toBound / perPixel, 10);
    hand.x -= toBound / perPixel;
    EXPECT_NEAR(ViewRight(), bound, perPixel) << "the map follows the hand within the bounds";

    // Pulled on by far more than the margin, it goes past them, less and less, and never by the whole margin.
    const float pull = 6 * margin;
    PullLeft(hand, pull / perPixel, 30);
    hand.x -= pull / perPixel;
    const float past = ViewRight() - bound;
    EXPECT_GT(past, margin * 0.3f);
    EXPECT_LT(past, pull / 2) << "the map moves less than the hand";
    PullLeft(hand, pull / perPixel, 30);
    EXPECT_LT(ViewRight() - bound - past, past / 2) << "the further past, the harder it pulls";
    EXPECT_LT(ViewRight() - bound, margin);
    EXPECT_FALSE(camera.IsMoving()) << "held, it stays where the hand has it";
    const float held = ViewRight() - bound;

    // Let go after coming to rest, it springs back onto the bound, and then nothing more is drawn.
    ui.Step(20);
    hand.x -= pull / perPixel;
    ui.Pointer(engine::PointerPhase::Up, hand);
    EXPECT_FALSE(camera.IsMomentumScrolling()) << "a hand at rest flings nothing";
    ui.Step(3);
    EXPECT_TRUE(camera.IsMoving());
    EXPECT_GT(ViewRight(), bound);
    EXPECT_LT(ViewRight() - bound, held);
    ui.Settle();
    EXPECT_FALSE(camera.IsMoving());
    EXPECT_NEAR(ViewRight(), bound, perPixel);
    EXPECT_EQ(ui.Step(10), 0);

    // A wheel never goes past the bounds.
    ui.Send(engine::RawWheel{.Position = {1270, 400}, .Delta = {0, -1}});
    EXPECT_LE(ViewRight(), camera.BoundaryMax().x + 1e-4f);
}

TEST_F(MapDrag, AFlungMapGlidesUntilItSlowsOrMeetsTheBounds) {
    const float perPixel = WorldPerPixel();
    // A quick flick in the middle of the map, let go while moving.
    const float start = ViewLeft();
    ui.Pointer(engine::PointerPhase::Down, {700, 400});
    PullLeft({700, 400}, 60, 3);
    ui.Pointer(engine::PointerPhase::Up, {640, 400});
    ASSERT_TRUE(camera.IsMomentumScrolling());
    const float released = ViewLeft();
    int arrived = 0;
    camera.AnimateTo(RectangleVM{0, 0, 40, 40}, {.AnimateEvenIfAlreadyOnScreen = true}, [&] { ++arrived; });
    EXPECT_EQ(arrived, 1) << "a gliding map takes no flight, and whoever waits goes on";
    EXPECT_FALSE(camera.IsAnimating());
    ui.Settle();
    EXPECT_FALSE(camera.IsMoving());
    EXPECT_GT(ViewLeft() - released, 20 * perPixel) << "it glides on after the hand";
    EXPECT_LT(ViewLeft() - start, 1000 * perPixel) << "and slows to a stop";

    // Flung hard at the right edge from a little way off, it stops on the bound and does not go past it.
    const float bound = camera.BoundaryMax().x;
    camera.Pan({(ViewRight() - bound) / perPixel + 300, 0});
    ASSERT_NEAR(bound - ViewRight(), 300 * perPixel, perPixel);
    ui.Pointer(engine::PointerPhase::Down, {1200, 400});
    PullLeft({1200, 400}, 150, 2);
    ui.Pointer(engine::PointerPhase::Up, {1050, 400});
    ASSERT_TRUE(camera.IsMomentumScrolling());
    float farthest = ViewRight();
    for (int frame = 0; frame < 120 && camera.IsMoving(); ++frame) {
        ui.Step();
        farthest = std::max(farthest, ViewRight());
    }
    EXPECT_FALSE(camera.IsMoving());
    EXPECT_LE(farthest, bound + 1e-4f);
    EXPECT_NEAR(ViewRight(), bound, 1e-4f);

    // A press stops a glide where it is.
    ui.Pointer(engine::PointerPhase::Down, {300, 400});
    PullLeft({300, 400}, -90, 3);
    ui.Pointer(engine::PointerPhase::Up, {390, 400});
    ASSERT_TRUE(camera.IsMomentumScrolling());
    ui.Pointer(engine::PointerPhase::Down, {500, 400});
    const float caught = ViewLeft();
    ui.Step(10);
    EXPECT_FALSE(camera.IsMoving());
    EXPECT_EQ(ViewLeft(), caught);
    ui.Pointer(engine::PointerPhase::Up, {500, 400});
}

}  // namespace
}  // namespace quorvel::test
