#include "engine/math/matrix.hpp"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

namespace quorvel::engine {

Quaternion EulerRotation(Vector3 degrees) {
    const Vector3 radians = glm::radians(degrees);
    return glm::angleAxis(radians.y, Vector3(0, 1, 0)) * glm::angleAxis(radians.x, Vector3(1, 0, 0)) *
           glm::angleAxis(radians.z, Vector3(0, 0, 1));
}

Vector3 EulerAngles(const Quaternion& rotation) {
    const glm::mat3 m = glm::mat3_cast(rotation);
    Vector3 radians(std::asin(glm::clamp(-m[2][1], -1.0f, 1.0f)), 0, 0);
    if (std::abs(m[2][1]) < 0.999999f) {
        radians.y = std::atan2(m[2][0], m[2][2]);
        radians.z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down, y and z turn about the same axis.
        radians.y = std::atan2(-m[0][2], m[0][0]);
    }
    return glm::mod(glm::degrees(radians) + 360.0f, 360.0f);
}

Matrix4 ComposeMatrix(Vector3 position, const Quaternion& rotation, Vector3 scale) {
    const glm::mat3 axes = glm::mat3_cast(rotation);
    return {Vector4(axes[0] * scale.x, 0), Vector4(axes[1] * scale.y, 0), Vector4(axes[2] * scale.z, 0),
            Vector4(position, 1)};
}

Matrix4 Inverse(const Matrix4& matrix) {
    return glm::inverse(matrix);
}

Vector3 TransformPoint(const Matrix4& matrix, Vector3 point) {
    const Vector4 result = matrix * Vector4(point, 1);
    return Vector3(result) / result.w;
}

}  // namespace quorvel::engine
