/*
 * Checks two developer tools: a camera flown by mouse and keys, and a path of points with its
 * bounds. The camera tests send raw input and then read the camera's transform, so they cover the
 * way from an event to a movement. Key flight needs frames to pass, while turning, panning and the
 * wheel are read straight after their events.
 */
#include <gmock/gmock.h>

#include "client/ui/devtools/free_camera.hpp"
#include "client/ui/devtools/svg_path.hpp"
#include "engine/math/matrix.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/world/camera.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel {
namespace {

using namespace engine;

struct FreeCameraTest : testing::Test, test::TestClient {
    Handle<CameraOperate> Free;

    FreeCameraTest() {
        Object& camera = Object::Create("Camera");
        camera.Add<Camera>();
        camera.Transform().SetPosition({0, 0, -10});
        Free = camera.Add<CameraOperate>();
        // One frame passes before any input, so that the new camera component is in place when the
        // first event arrives.
        Ui.Step();
    }

    Transform& Placed() const { return Free->Transform(); }

    void Mouse(PointerPhase phase, Vector2 at, MouseButton button = MouseButton::Right) {
        Ui.Send(RawPointer{.Phase = phase, .Position = at, .Button = button});
    }
    void Key(KeyCode key, bool down) { Ui.Send(RawKey{.Key = key, .Down = down}); }
};

TEST_F(FreeCameraTest, TheRightButtonTurnsItAndOnlyThenDoTheKeysFlyIt) {
    Key(KeyCode::W, true);
    Ui.Step(10);
    EXPECT_EQ(Placed().Position(), Vector3(0, 0, -10));
    Key(KeyCode::W, false);

    Mouse(PointerPhase::Move, {100, 100});
    Mouse(PointerPhase::Down, {100, 100});
    // The mouse goes 10 right and 20 in y at 0.3 degrees a unit: a turn of 3 about y and of −6
    // about x, which reads as 354.
    Mouse(PointerPhase::Move, {110, 120});
    const Vector3 angles = EulerAngles(Placed().Rotation());
    EXPECT_NEAR(angles.x, 354, 1e-3);
    EXPECT_NEAR(angles.y, 3, 1e-3);
    EXPECT_NEAR(angles.z, 0, 1e-3);

    const Vector3 forward = Placed().Rotation() * Vector3(0, 0, 1);
    Key(KeyCode::W, true);
    Ui.Step(10);
    const Vector3 walked = Placed().Position() - Vector3(0, 0, -10);
    EXPECT_GT(glm::length(walked), 0.1f);
    // A dot product of 1 between unit vectors means that the flight follows the turned view and
    // not the world's z axis.
    EXPECT_NEAR(glm::dot(glm::normalize(walked), forward), 1, 1e-4);
    Key(KeyCode::Shift, true);
    const Vector3 before = Placed().Position();
    Ui.Step(10);
    // The same ten steps cover about twice the distance with Shift held. The tolerance leaves room
    // for the first frames.
    EXPECT_NEAR(glm::length(Placed().Position() - before) / glm::length(walked), 2, 0.3);
    Key(KeyCode::Shift, false);

    Mouse(PointerPhase::Up, {110, 120});
    Key(KeyCode::W, false);
    // With the right button up, neither the S key nor a mouse move may have an effect, so both the
    // position and the turn have to stay as they were.
    const Vector3 stopped = Placed().Position();
    Key(KeyCode::S, true);
    Mouse(PointerPhase::Move, {200, 300});
    Ui.Step(10);
    EXPECT_EQ(Placed().Position(), stopped);
    EXPECT_NEAR(EulerAngles(Placed().Rotation()).y, 3, 1e-3);
}

TEST_F(FreeCameraTest, TheMiddleButtonPansAgainstTheMouseAndTheWheelMovesItForward) {
    Mouse(PointerPhase::Move, {100, 100});
    Mouse(PointerPhase::Down, {100, 100}, MouseButton::Middle);
    Mouse(PointerPhase::Move, {120, 130}, MouseButton::Middle);
    // The drag of 20 and 30 moves the camera by −2 and −3, a tenth of a unit for each one the
    // mouse moves, in the opposite direction.
    EXPECT_NEAR(Placed().Position().x, -2, 1e-4);
    EXPECT_NEAR(Placed().Position().y, -3, 1e-4);
    Mouse(PointerPhase::Up, {120, 130}, MouseButton::Middle);
    Mouse(PointerPhase::Move, {500, 500}, MouseButton::Middle);
    EXPECT_NEAR(Placed().Position().x, -2, 1e-4);

    Ui.Send(RawWheel{.Position = {500, 500}, .Delta = {0, 1}});
    EXPECT_GT(Placed().Position().z, -10);
    EXPECT_NEAR(Placed().Position().x, -2, 1e-4);

    // Switching Operate off has to stop the wheel and the pan alike, so both are tried before the
    // position is compared.
    Free->Operate = false;
    const Vector3 held = Placed().Position();
    Ui.Send(RawWheel{.Position = {500, 500}, .Delta = {0, 1}});
    Mouse(PointerPhase::Down, {500, 500}, MouseButton::Middle);
    Mouse(PointerPhase::Move, {600, 600}, MouseButton::Middle);
    EXPECT_EQ(Placed().Position(), held);
}

TEST(SVGPathTest, BoundsReachFromTheLeftmostToTheTopmostPoint) {
    EXPECT_EQ(SVGPath({{{3, 4}}}).Bounds, (Rect{3, 4, 0, 0}));
    const SVGPath three({{{0, 0}, {10, 5}, {4, -2}}});
    // The bounds start at the smallest x and the largest y. Here x runs from 0 to 10 and y from −2
    // to 5, which gives a corner at (0, 5), a width of 10 and a height of 7.
    EXPECT_EQ(three.Bounds, (Rect{0, 5, 10, 7}));
    EXPECT_EQ(three.ToString(), "points=3 bounds=(x:0.00, y:5.00, width:10.00, height:7.00)");
    EXPECT_EQ(SVGPath(std::vector<Vector2>{}).ToString(), "points=0 bounds=(x:0.00, y:0.00, width:0.00, height:0.00)");
    // Having no list of points is kept apart from having an empty one: the text says "null" rather
    // than 0, while the bounds are zero in both cases.
    SVGPath none(std::nullopt);
    EXPECT_EQ(none.ToString(), "points=null bounds=(x:0.00, y:0.00, width:0.00, height:0.00)");
    none.Points = {{{-1, -1}, {1, 1}}};
    // The points were replaced after construction, so the bounds have to be worked out again by
    // this call.
    none.RecalculateBounds();
    EXPECT_EQ(none.Bounds, (Rect{-1, 1, 2, 2}));
}

}  // namespace
}  // namespace quorvel
