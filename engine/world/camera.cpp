/*
 * Converts between world space, view space and window or target pixels, and asks for a redraw when
 * what the camera shows may have changed. The conversions rest on two helpers: the object's pose
 * as a matrix, and half the extent seen at a given distance. Projection and the screen point
 * methods share the latter, so picking agrees with what is drawn.
 */
#include "engine/world/camera.hpp"

#include <cmath>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/graphics/graphics.hpp"
#include "engine/platform/window.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/stage.hpp"
#include "engine/world/world_passes.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel::engine {

void Camera::SetSettings(const CameraSettings& settings) {
    // The exchange stores the new settings and yields the old ones, so equal settings cost no
    // redraw.
    if (std::exchange(_settings, settings) != settings) {
        Owner().RequestRedraw();
    }
}

void Camera::SetTarget(std::shared_ptr<Texture> target) {
    _target = std::move(target);
    Owner().RequestRedraw();
}

void Camera::Render() const {
    Assert::Fatal(_target, "The camera has no render target");
    Graphics::RenderToTexture(PassOf(*this), *_target);
}

Rect Camera::PixelRect() const {
    const Vector2 size = _target ? _target->Size() : Owner().Stage().Screen().Size;
    // The viewport holds fractions: from (0.5, 0) to (1, 1) on 800 by 600 gives the right half, x
    // 400 to 800.
    return Rect::FromMinMax(_settings.Viewport.Min() * size, _settings.Viewport.Max() * size);
}

Matrix4 Camera::WorldToView() const {
    return Inverse(ViewToWorld());
}

Matrix4 Camera::Projection() const {
    const float near = _settings.NearClipPlane;
    const float far = _settings.FarClipPlane;
    const Vector2 half = HalfExtentAt(near);
    return _settings.OrthographicSize ? glm::orthoLH_NO(-half.x, half.x, -half.y, half.y, near, far)
                                      : glm::frustumLH_NO(-half.x, half.x, -half.y, half.y, near, far);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 view = TransformPoint(WorldToView(), world);
    const Rect pixels = PixelRect();
    // Dividing by the half extent gives -1 to 1 across the view. In a 600 pixel high viewport
    // starting at 0, an orthographic size of 5 puts y = 5 at 300 + 300 = 600, the top edge.
    return {pixels.Center() + Vector2(view) / HalfExtentAt(view.z) * pixels.Size() / 2.f, view.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const Rect pixels = PixelRect();
    const Vector2 fromCenter = (Vector2(screen) - pixels.Center()) / pixels.Size() * 2.f;
    return TransformPoint(ViewToWorld(), {fromCenter * HalfExtentAt(screen.z), screen.z});
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
    const Vector3 near = ScreenToWorldPoint({screen, _settings.NearClipPlane});
    return {near, glm::normalize(ScreenToWorldPoint({screen, _settings.FarClipPlane}) - near)};
}

Matrix4 Camera::ViewToWorld() const {
    // The object's scale is left out, so that distances in view space remain world distances.
    return ComposeMatrix(Transform().Position(), Transform().Rotation(), Vector3(1));
}

Vector2 Camera::HalfExtentAt(float distance) const {
    // At 60 degrees and distance 10 this is 10 * tan(30°), about 5.77; an orthographic size is the
    // same at every distance.
    const float height =
        _settings.OrthographicSize.value_or(distance * std::tan(glm::radians(_settings.FieldOfView) / 2));
    const Rect pixels = PixelRect();
    return {height * pixels.Width / pixels.Height, height};
}

Vector3 DirectionalLight::Direction() const {
    return Transform().Rotation() * Vector3(0, 0, 1);
}

}  // namespace quorvel::engine
