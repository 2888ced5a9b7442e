#include "client/ui/devtools/free_camera.hpp"

#include <glm/gtc/quaternion.hpp>

#include "engine/input/input_system.hpp"
#include "engine/math/matrix.hpp"
#include "engine/scene/stage.hpp"
#include "engine/scene/transform.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr Vector3 kForward{0, 0, 1};
constexpr Vector3 kRight{1, 0, 0};
constexpr Vector3 kUp{0, 1, 0};
constexpr float kTurnPerPixel = 0.3f;
constexpr float kPanPerPixel = 0.1f;
constexpr float kFlyPerSecond = 10;
constexpr float kScrollPerNotchAndSecond = 1000;

/// Turns its object to face this way in the world, whatever its parent's own turn.
void SetWorldRotation(Transform& transform, const Quaternion& rotation) {
    const Quaternion parent = transform.Rotation() * glm::inverse(transform.LocalRotation());
    transform.SetLocalRotation(glm::inverse(parent) * rotation);
}

}  // namespace

void CameraOperate::Update() {
    if (!Operate) {
        return;
    }
    if (Input().ButtonWentUp(MouseButton::Right)) {
        _isRotate = false;
    }
    if (Input().ButtonWentUp(MouseButton::Middle)) {
        _isMove = false;
    }
    Turn();
    Pan();
    if (const float notches = Input().WheelDelta().y; notches != 0) {
        Transform().SetPosition(Transform().Position() + Transform().Rotation() * kForward * notches *
                                                             kScrollPerNotchAndSecond * Stage::Current().DeltaTime() *
                                                             ScrollSpeed);
    }
}

void CameraOperate::Turn() {
    const Vector2 mouse = Input().MousePosition();
    if (!_isRotate) {
        if (Input().ButtonWentDown(MouseButton::Right)) {
            _isRotate = true;
            _mouseStart = mouse;
            _traStart = EulerAngles(Transform().Rotation());
            _isDown = (Transform().Rotation() * kUp).y < -0.0001f;
        }
        return;
    }
    // Upside down, moving the mouse up must still tip the view up.
    const float factor = _isDown ? kTurnPerPixel : -kTurnPerPixel;
    SetWorldRotation(Transform(),
                     EulerRotation({_traStart.x + (mouse.y - _mouseStart.y) * factor * RotateYSpeed,
                                    _traStart.y + (mouse.x - _mouseStart.x) * -factor * RotateXSpeed, _traStart.z}));
    if (IsKeyOperate) {
        Fly();
    }
}

void CameraOperate::Fly() {
    const float speed = KeyMoveSpeed * (Input().IsKeyHeld(KeyCode::Shift) ? 2 : 1);
    const float step = Stage::Current().DeltaTime() * kFlyPerSecond * speed;
    const Quaternion rotation = Transform().Rotation();
    Vector3 position = Transform().Position();
    for (const auto& [key, direction] :
         {std::pair(KeyCode::W, kForward), {KeyCode::S, -kForward}, {KeyCode::D, kRight}, {KeyCode::A, -kRight}}) {
        if (Input().IsKeyHeld(key)) {
            position += rotation * direction * step;
        }
    }
    Transform().SetPosition(position);
}

void CameraOperate::Pan() {
    const Vector2 mouse = Input().MousePosition();
    if (!_isMove) {
        if (Input().ButtonWentDown(MouseButton::Middle)) {
            _isMove = true;
            _mouseStart = mouse;
            _traStart = Transform().Position();
        }
        return;
    }
    const Quaternion rotation = Transform().Rotation();
    Transform().SetPosition(_traStart + rotation * kUp * -(mouse.y - _mouseStart.y) * kPanPerPixel * MoveSpeed +
                            rotation * kRight * -(mouse.x - _mouseStart.x) * kPanPerPixel * MoveSpeed);
}

}  // namespace quorvel
