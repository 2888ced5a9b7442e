#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/graphics/texture.hpp"
#include "engine/math/geometry.hpp"
#include "engine/math/matrix.hpp"
#include "engine/scene/component.hpp"

namespace quorvel::engine {

struct CameraSettings {
    /// Vertical, in degrees.
    float FieldOfView = 60;
    /// Makes the camera orthographic: half the height that it sees.
    std::optional<float> OrthographicSize;
    float NearClipPlane = 0.3f;
    float FarClipPlane = 1000;
    /// A bit for each layer that it sees.
    std::uint32_t CullingMask = ~0u;
    /// Cameras draw in ascending order of this.
    float Depth = 0;
    /// A transparent one shows the window's background. Without one the camera draws over those before it.
    std::optional<Color> Background = kClear;
    /// Its share of the window or target.
    Rect Viewport = kWholeTexture;

    bool operator==(const CameraSettings&) const = default;
};

/// Shows the world beneath the interface, looking along its object's +z with +y up and +x to the right.
/// Screen points are the window's pixels from its bottom left corner, or the target's when there is one.
class Camera final : public Component {
public:
    explicit Camera(const CameraSettings& settings = {}) : _settings(settings) {}

    const CameraSettings& Settings() const { return _settings; }
    void SetSettings(const CameraSettings& settings);
    /// Changes one setting: `camera.Set(&CameraSettings::FarClipPlane, 2000)`.
    template <class Value>
    void Set(Value CameraSettings::*setting, const std::type_identity_t<Value>& value) {
        CameraSettings changed = _settings;
        changed.*setting = value;
        SetSettings(changed);
    }

    /// A camera with a render target stays off the screen, and draws only when Render is called.
    const std::shared_ptr<Texture>& Target() const { return _target; }
    void SetTarget(std::shared_ptr<Texture> target);
    /// Draws into the target now.
    void Render() const;

    Rect PixelRect() const;
    Matrix4 WorldToView() const;
    Matrix4 Projection() const;

    /// Z is the distance in front of the camera; where it is negative, x and y mean nothing.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    /// Z is the distance in front of the camera.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    /// Starts on the near plane.
    Ray ScreenPointToRay(Vector2 screen) const;

private:
    Matrix4 ViewToWorld() const;
    /// Half the width and height that it sees at a distance.
    Vector2 HalfExtentAt(float distance) const;

    CameraSettings _settings;
    std::shared_ptr<Texture> _target;
};

/// Lights materials that use `vLight`, shining along its object's +z. Only the first active one counts.
class DirectionalLight final : public Component {
public:
    explicit DirectionalLight(float intensity = 1, const Color& color = kWhite)
        : _radiance(color * Color{intensity, intensity, intensity}) {}

    const Color& Radiance() const { return _radiance; }
    Vector3 Direction() const;

private:
    Color _radiance;
};

}  // namespace quorvel::engine
