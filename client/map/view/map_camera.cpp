#include "client/map/view/map_camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/world/camera.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kFlightSeconds = 0.45f;
/// Around the whole map when it is fitted, as a share of its size.
constexpr float kFitMargin = 1.08f;
/// The closest view shows this many world units from top to bottom: a handful of territories on a big map.
constexpr float kClosestViewHeight = 1.6f;
constexpr float kZoomPerNotch = 0.85f;
/// Screens narrower than this, for their height, are held upright.
constexpr float kPortrait = 0.8f;

}  // namespace

MapCamera::MapCamera(engine::Camera& camera) : _camera(camera) {}

engine::Camera& MapCamera::Camera() const {
    return *_camera;
}

void MapCamera::SetMapBounds(const Rect& bounds) {
    _bounds = bounds;
}

float MapCamera::Aspect() const {
    const Rect pixels = _camera->PixelRect();
    return pixels.Height > 0 ? pixels.Width / pixels.Height : 1.f;
}

float MapCamera::HalfHeightAt(float distance) const {
    if (const auto size = _camera->Settings().OrthographicSize) {
        return *size;
    }
    return distance * std::tan(glm::radians(_camera->Settings().FieldOfView) / 2);
}

Vector3 MapCamera::Forward() const {
    return _camera->Transform().Rotation() * Vector3(0, 0, 1);
}

float MapCamera::Distance() const {
    return -_camera->Transform().Position().z / std::max(Forward().z, 0.01f);
}

Vector3 MapCamera::Current() const {
    const float distance = Distance();
    return {Vector2(_camera->Transform().Position() + Forward() * distance), -distance};
}

float MapCamera::CameraZ() const {
    return _camera->Transform().Position().z;
}

float MapCamera::FarthestDistance() const {
    const float perUnit = HalfHeightAt(1) * 2;
    const float height = std::max(_bounds.Height, _bounds.Width / Aspect()) * kFitMargin;
    return std::max(height / perUnit, NearestDistance());
}

float MapCamera::NearestDistance() const {
    return kClosestViewHeight / (HalfHeightAt(1) * 2);
}

Vector3 MapCamera::FitPosition(const Rect& spot) const {
    // The spot fits the part of the screen that the panels leave free, and stands in its middle.
    const Rect pixels = _camera->PixelRect();
    const float freeWidth = std::max(pixels.Width - _reserved.Horizontal(), pixels.Width * 0.25f);
    const float freeHeight = std::max(pixels.Height - _reserved.Vertical(), pixels.Height * 0.25f);
    const float freeAspect = freeWidth / std::max(freeHeight, 1.f);
    const float perUnit = HalfHeightAt(1) * 2 * freeHeight / std::max(pixels.Height, 1.f);
    const float height = std::max(spot.Height, spot.Width / freeAspect) * kFitMargin;
    const float distance = std::clamp(height / perUnit, NearestDistance(), FarthestDistance());
    const float worldPerPixel = HalfHeightAt(distance) * 2 / std::max(pixels.Height, 1.f);
    const Vector2 shift((_reserved.Left - _reserved.Right) / 2, (_reserved.Bottom - _reserved.Top) / 2);
    return {spot.X + spot.Width / 2 - shift.x * worldPerPixel, spot.Y + spot.Height / 2 - shift.y * worldPerPixel,
            -distance};
}

void MapCamera::SetReservedSpace(const Insets& reserved) {
    _reserved = reserved;
}

void MapCamera::Place(Vector3 position) {
    const float distance = std::clamp(-position.z, NearestDistance(), FarthestDistance());
    // The centre stays over the map, and the more of the map shows the closer it stays to the middle.
    const float halfHeight = HalfHeightAt(distance);
    const Vector2 half(halfHeight * Aspect(), halfHeight);
    const Vector2 low(_bounds.XMin(), _bounds.YMin());
    const Vector2 high(_bounds.XMax(), _bounds.YMax());
    const Vector2 middle = (low + high) / 2.f;
    const Vector2 slack = glm::max((high - low) / 2.f - half * 0.5f, Vector2(0));
    const Vector2 centre = glm::clamp(Vector2(position), middle - slack, middle + slack);
    // The camera stands back along its view from the point that it looks at, tilted or not.
    const Vector3 placed = Vector3(centre, 0) - Forward() * distance;
    if (placed != _camera->Transform().Position()) {
        _camera->Transform().SetPosition(placed);
    }
}

void MapCamera::ZoomToFit() {
    _flight.reset();
    if (Aspect() >= kPortrait) {
        return Place(FitPosition(_bounds));
    }
    // On a phone held upright the whole of a wide map would be too small to read: it fills the height instead, and
    // the player pans across.
    const float distance = _bounds.Height * kFitMargin / (HalfHeightAt(1) * 2);
    Place({_bounds.X + _bounds.Width / 2, _bounds.Y + _bounds.Height / 2, -distance});
}

void MapCamera::Pan(Vector2 screenDelta) {
    _flight.reset();
    const Rect pixels = _camera->PixelRect();
    const float worldPerPixel = HalfHeightAt(Distance()) * 2 / std::max(pixels.Height, 1.f);
    Place(Current() - Vector3(screenDelta * worldPerPixel, 0));
}

void MapCamera::Zoom(float notches, Vector2 aboutScreenPoint) {
    _flight.reset();
    const auto before = ScreenToMap(aboutScreenPoint);
    const float distance =
        std::clamp(Distance() * std::pow(kZoomPerNotch, notches), NearestDistance(), FarthestDistance());
    Vector3 position = Current();
    position.z = -distance;
    Place(position);
    if (const auto after = ScreenToMap(aboutScreenPoint); before && after) {
        position += Vector3(*before - *after, 0);
    }
    Place(position);
}

void MapCamera::AnimateTo(const Rect& spot, std::function<void()> arrivedOpt, bool instant) {
    const Vector3 target = FitPosition(spot);
    if (instant) {
        _flight.reset();
        Place(target);
        if (arrivedOpt) {
            arrivedOpt();
        }
        return;
    }
    _flight = Flight{Current(), target, -1, std::move(arrivedOpt)};
}

bool MapCamera::Tick(double now) {
    if (!_flight) {
        return false;
    }
    if (_flight->Start < 0) {
        _flight->Start = now;
    }
    const float t = std::clamp(static_cast<float>((now - _flight->Start) / kFlightSeconds), 0.f, 1.f);
    const float eased = 1 - (1 - t) * (1 - t) * (1 - t);
    Place(glm::mix(_flight->From, _flight->To, eased));
    if (t >= 1) {
        const auto arrived = std::move(_flight->Arrived);
        _flight.reset();
        if (arrived) {
            arrived();
        }
    }
    return true;
}

std::optional<Vector2> MapCamera::ScreenToMap(Vector2 screen) const {
    const auto hit = Plane{.Normal = {0, 0, -1}, .Point = {0, 0, 0}}.Raycast(_camera->ScreenPointToRay(screen));
    return hit ? std::optional(Vector2(*hit)) : std::nullopt;
}

Vector2 MapCamera::MapToScreen(Vector3 world) const {
    return Vector2(_camera->WorldToScreenPoint(world));
}

}  // namespace quorvel
