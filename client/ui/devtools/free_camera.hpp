#pragma once

#include "engine/math/vector.hpp"
#include "engine/scene/component.hpp"

namespace quorvel {

/// A camera for looking round a scene while developing it: the right mouse button turns it (W, A, S and D fly it
/// meanwhile, faster with Shift), the middle button pans it and the wheel moves it forward and back.
/// All speeds are factors of the usual pace.
class CameraOperate final : public engine::Component {
public:
    bool Operate = true;
    /// Whether W, A, S and D fly the camera while it is being turned.
    bool IsKeyOperate = true;
    float ScrollSpeed = 1;
    float RotateXSpeed = 1;
    float RotateYSpeed = 1;
    float MoveSpeed = 1;
    float KeyMoveSpeed = 1;

    bool IsRotating() const { return _isRotate; }
    bool IsMoving() const { return _isMove; }

private:
    void Update() override;
    void Turn();
    void Fly();
    void Pan();

    bool _isRotate = false;
    bool _isMove = false;
    /// The angles at the start of a turn, or the position at the start of a pan.
    engine::Vector3 _traStart{0, 0, 0};
    engine::Vector2 _mouseStart{0, 0};
    /// Upside down when the turn began, which reverses the vertical turn.
    bool _isDown = false;
};

}  // namespace quorvel
