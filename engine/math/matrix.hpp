#pragma once

#include <glm/ext/quaternion_float.hpp>
#include <glm/mat4x4.hpp>

#include "engine/math/vector.hpp"

namespace quorvel::engine {

using Matrix4 = glm::mat4;
using Quaternion = glm::quat;

inline constexpr Quaternion kNoRotation{1, 0, 0, 0};

/// A turn about z, then x, then y, in degrees. A positive z turns anticlockwise on the screen.
Quaternion EulerRotation(Vector3 degrees);
/// The angles, each in [0, 360), that EulerRotation turns back into the same rotation.
Vector3 EulerAngles(const Quaternion& rotation);

/// Scales, then rotates, then moves.
Matrix4 ComposeMatrix(Vector3 position, const Quaternion& rotation, Vector3 scale);
Matrix4 Inverse(const Matrix4& matrix);
/// Divides by w, so it also serves for projections.
Vector3 TransformPoint(const Matrix4& matrix, Vector3 point);

}  // namespace quorvel::engine
