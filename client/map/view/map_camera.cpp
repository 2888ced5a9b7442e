#include "client/map/view/map_camera.hpp"

#include <algorithm>
#include <cmath>

#include "client/map/vision/format/svg_asset.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/world/camera.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kFlightSeconds = 0.45f;
/// Each step of the map buffer leaves this share of the map's size clear along each side of the whole-map view.
constexpr float kBufferStep = 1.f / 75;
/// The closest view shows this many world units from top to bottom: a handful of territories on a big map.
constexpr float kClosestViewHeight = 1.6f;
constexpr float kZoomPerNotch = 0.85f;
/// Screens narrower than this, for their height, are held upright.
constexpr float kPortrait = 0.8f;
/// Pixels along the free area's edges within which a point does not count as shown.
constexpr float kOnScreenMargin = 30;
/// Within this share of the farthest zoom the player counts as fully zoomed out.
constexpr float kFullyOut = 0.995f;

}  // namespace

MapCamera::MapCamera(engine::Camera& camera) : _camera(camera) {}

engine::Camera& MapCamera::Camera() const {
    return *_camera;
}

void MapCamera::SetMapBounds(const Rect& bounds) {
    _bounds = bounds;
    UpdateFarPlane();
    const Rect pixels = _camera->PixelRect();
    LoggingVM::Log("CameraManager", "Done loading map. screenSize={},{} svgSize=({}, {}) camZoomMax={}", pixels.Width,
                   pixels.Height, bounds.Width * kSvgUnitsPerWorldUnit, bounds.Height * kSvgUnitsPerWorldUnit,
                   FarthestDistance());
}

void MapCamera::UpdateFarPlane() {
    // Somewhat beyond the farthest zoom, for the map's plane lies at that distance on the camera's axis and farther
    // towards the screen's corners.
    constexpr float kMostFar = 2000;
    const float needed = std::min(FarthestDistance() * 1.25f, kMostFar);
    const float far = _camera->Settings().FarClipPlane;
    if (far >= needed) {
        return;
    }
    if (!_initialFarClipPlane) {
        _initialFarClipPlane = far;
    }
    LoggingVM::Log("CameraManager", "Increasing camera far plane from {} to {} initial={}", far, needed,
                   *_initialFarClipPlane);
    _camera->Set(&CameraSettings::FarClipPlane, needed);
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

MapCamera::FreeArea MapCamera::Free() const {
    const Rect pixels = _camera->PixelRect();
    return {.Width = std::max(pixels.Width - _reserved.Horizontal(), pixels.Width * 0.25f),
            .Height = std::max(pixels.Height - _reserved.Vertical(), pixels.Height * 0.25f),
            .Shift = Vector2((_reserved.Left - _reserved.Right) / 2, (_reserved.Bottom - _reserved.Top) / 2)};
}

float MapCamera::WorldPerPixel(float distance) const {
    return HalfHeightAt(distance) * 2 / std::max(_camera->PixelRect().Height, 1.f);
}

float MapCamera::FarthestDistance() const {
    // Fully zoomed out, the whole map fits what the panels leave free, not the whole screen.
    const FreeArea free = Free();
    const float perUnit = HalfHeightAt(1) * 2 * free.Height / std::max(_camera->PixelRect().Height, 1.f);
    const float height =
        std::max(_bounds.Height, _bounds.Width / (free.Width / std::max(free.Height, 1.f))) * FitMargin();
    return std::max(height / perUnit, NearestDistance());
}

float MapCamera::NearestDistance() const {
    return kClosestViewHeight / (HalfHeightAt(1) * 2);
}

MapCamera::Tuning& MapCamera::Tuned() {
    return RunState<Tuning>();
}

float MapCamera::FitMargin() {
    return 1 + 2 * std::max(Tuned().MapBuffer, 0.f) * kBufferStep;
}

Vector3 MapCamera::FitPosition(const Rect& spot) const {
    // The spot fits the part of the screen that the panels leave free, and stands in its middle.
    const FreeArea free = Free();
    const float perUnit = HalfHeightAt(1) * 2 * free.Height / std::max(_camera->PixelRect().Height, 1.f);
    const float height = std::max(spot.Height, spot.Width / (free.Width / std::max(free.Height, 1.f))) * FitMargin();
    const float distance = std::clamp(height / perUnit, NearestDistance(), FarthestDistance());
    const Vector2 shift = free.Shift * WorldPerPixel(distance);
    return {spot.X + spot.Width / 2 - shift.x, spot.Y + spot.Height / 2 - shift.y, -distance};
}

void MapCamera::SetReservedSpace(const Insets& reserved) {
    if (reserved == _reserved) {
        return;
    }
    const bool fullyOut = Distance() >= FarthestDistance() * kFullyOut;
    const float farthestBefore = FarthestDistance();
    _reserved = reserved;
    if (_bounds.Width <= 0 && _bounds.Height <= 0) {
        return;
    }
    UpdateFarPlane();
    LoggingVM::Log("CameraManager", "Reserved space {},{},{},{}: farthest zoom from {} to {}", reserved.Left,
                   reserved.Top, reserved.Right, reserved.Bottom, farthestBefore, FarthestDistance());
    if (fullyOut || Distance() > FarthestDistance()) {
        return ZoomToFit();
    }
    Place(Current());
}

void MapCamera::Place(Vector3 position) {
    const float distance = std::clamp(-position.z, NearestDistance(), FarthestDistance());
    // The middle of the free area stays over the map, and the more of the map shows the closer it stays to the map's
    // middle; the camera's own centre sits off it by the panels' offset.
    const FreeArea free = Free();
    const float worldPerPixel = WorldPerPixel(distance);
    const Vector2 shift = free.Shift * worldPerPixel;
    const Vector2 half = Vector2(free.Width, free.Height) * (worldPerPixel / 2);
    const Vector2 low(_bounds.XMin(), _bounds.YMin());
    const Vector2 high(_bounds.XMax(), _bounds.YMax());
    const Vector2 middle = (low + high) / 2.f;
    const Vector2 slack = glm::max((high - low) / 2.f - half * 0.5f, Vector2(0));
    const Vector2 centre = glm::clamp(Vector2(position) + shift, middle - slack, middle + slack) - shift;
    // The camera stands back along its view from the point that it looks at, tilted or not.
    const Vector3 placed = Vector3(centre, 0) - Forward() * distance;
    if (placed != _camera->Transform().Position()) {
        _camera->Transform().SetPosition(placed);
    }
}

void MapCamera::ZoomToFit() {
    StopFlight();
    const FreeArea free = Free();
    if (free.Width / std::max(free.Height, 1.f) >= kPortrait) {
        return Place(FitPosition(_bounds));
    }
    // On a phone held upright the whole of a wide map would be too small to read: it fills the free height instead,
    // and the player pans across.
    const float perUnit = HalfHeightAt(1) * 2 * free.Height / std::max(_camera->PixelRect().Height, 1.f);
    const float distance = _bounds.Height * FitMargin() / perUnit;
    const Vector2 shift = free.Shift * WorldPerPixel(distance);
    Place({_bounds.X + _bounds.Width / 2 - shift.x, _bounds.Y + _bounds.Height / 2 - shift.y, -distance});
}

void MapCamera::Pan(Vector2 screenDelta) {
    StopFlight();
    Place(Current() - Vector3(screenDelta * WorldPerPixel(Distance()), 0));
}

void MapCamera::Zoom(float notches, Vector2 aboutScreenPoint) {
    StopFlight();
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

void MapCamera::ZoomAboutFreeMiddle(float notches) {
    const Rect pixels = _camera->PixelRect();
    Zoom(notches, Vector2(pixels.X + pixels.Width / 2, pixels.Y + pixels.Height / 2) + Free().Shift);
}

void MapCamera::AnimateTo(const Rect& spot, std::function<void()> arrivedOpt, bool instant) {
    const Vector3 target = FitPosition(spot);
    // A flight cut short by another still arrives, for whoever waits on it; it is told after the new one has begun, in
    // case it flies on.
    auto interrupted = _flight ? std::move(_flight->Arrived) : std::function<void()>();
    if (instant) {
        _flight.reset();
        Place(target);
    } else {
        _flight = Flight{Current(), target, -1, std::move(arrivedOpt), kFlightSeconds};
    }
    if (interrupted) {
        interrupted();
    }
    if (instant && arrivedOpt) {
        arrivedOpt();
    }
}

void MapCamera::AnimateTo(const RectangleVM& svgSpot, const FlightOptions& options, std::function<void()> contOpt) {
    // The flight under way stops where it is, and whoever waits on it is told.
    StopFlight();
    if (HandIsDown) {
        if (contOpt) {
            contOpt();
        }
        return;
    }
    const Rect world = Rect::FromMinMax({svgSpot.Left / kSvgUnitsPerWorldUnit, -svgSpot.Bottom / kSvgUnitsPerWorldUnit},
                                        {svgSpot.Right / kSvgUnitsPerWorldUnit, -svgSpot.Top / kSvgUnitsPerWorldUnit});
    if (!options.AnimateEvenIfAlreadyOnScreen && ShowsReadably(world, UiScale)) {
        if (contOpt) {
            contOpt();
        }
        return;
    }
    const float farthest = FarthestDistance();
    const float minZoom = std::clamp(options.MinZoom.value_or(kDefaultMinZoom), NearestDistance(), farthest);
    const float distance = std::clamp(-FitPosition(world).z, minZoom, farthest);
    const Rect pixels = _camera->PixelRect();
    const Vector2 screenPos =
        options.ScreenPos.value_or(Vector2(pixels.X + pixels.Width / 2, pixels.Y + pixels.Height / 2) + Free().Shift);
    const Vector2 lookAt = LookAtSoTargetIsAt(world.Center(), screenPos, distance);
    LoggingVM::Log("CameraManager", "AnimateTo rect={} desiredZ={} origPos=({}, {}, {}) targetPosition=({}, {})",
                   svgSpot.ToString(), -distance, Current().x, Current().y, Current().z, lookAt.x, lookAt.y);
    _flight = Flight{Current(), {lookAt, -distance}, -1, std::move(contOpt), options.Seconds, true};
}

Vector2 MapCamera::LookAtSoTargetIsAt(Vector2 target, Vector2 screenPos, float distance) const {
    // The middle of the camera's pixels shows the point looked at; a pixel off it shows a world step per pixel off.
    const Rect pixels = _camera->PixelRect();
    const Vector2 middle(pixels.X + pixels.Width / 2, pixels.Y + pixels.Height / 2);
    return target - (screenPos - middle) * WorldPerPixel(distance);
}

Vector2 MapCamera::CameraPositionSoTargetIsAtScreenPosition(Vector2 target, Vector2 screenPos) const {
    return LookAtSoTargetIsAt(target, screenPos, Distance());
}

Vector2 MapCamera::SvgToCanvasWorld(PointVM svg) const {
    return MapToScreen({svg.X / kSvgUnitsPerWorldUnit, -svg.Y / kSvgUnitsPerWorldUnit, 0});
}

void MapCamera::StopFlight() {
    if (!_flight) {
        return;
    }
    const auto arrived = std::move(_flight->Arrived);
    _flight.reset();
    if (arrived) {
        arrived();
    }
}

bool MapCamera::ShowsReadably(const Rect& spot, float uiScale) const {
    const bool low = IsOnScreen({spot.XMin(), spot.YMin(), 0});
    const bool high = IsOnScreen({spot.XMax(), spot.YMax(), 0});
    const bool visible = low && high && !ZoomedTooFarOutToSeeAnything(uiScale);
    LoggingVM::Log("CameraManager", "alreadyVisible={} rect=({}, {}, {}, {}) isOnScreenMin={} isOnScreenMax={}",
                   visible, spot.X, spot.Y, spot.Width, spot.Height, low, high);
    return visible;
}

bool MapCamera::Tick(double now) {
    if (!_flight) {
        return false;
    }
    if (_flight->Start < 0) {
        _flight->Start = now;
    }
    const float t =
        std::clamp(static_cast<float>((now - _flight->Start) / std::max(_flight->Seconds, 0.001f)), 0.f, 1.f);
    const float eased = _flight->QuadraticEase ? 1 - (1 - t) * (1 - t) : 1 - (1 - t) * (1 - t) * (1 - t);
    Place(glm::mix(_flight->From, _flight->To, eased));
    if (t >= 1) {
        const auto arrived = std::move(_flight->Arrived);
        StopFlight();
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

bool MapCamera::IsOnScreen(Vector3 world) const {
    if (Distance() >= FarthestDistance() * kFullyOut) {
        return true;
    }
    const Rect pixels = _camera->PixelRect();
    const Vector2 p = MapToScreen(world) - Vector2(pixels.X, pixels.Y);
    return p.x >= _reserved.Left + kOnScreenMargin && p.y >= _reserved.Bottom + kOnScreenMargin &&
           p.x <= pixels.Width - _reserved.Right - kOnScreenMargin &&
           p.y <= pixels.Height - _reserved.Top - kOnScreenMargin;
}

bool MapCamera::ZoomedTooFarOutToSeeAnything(float uiScale) const {
    const float pixelsPerWorldUnit = 1 / WorldPerPixel(Distance());
    const float scale = kSvgUnitsPerWorldUnit / pixelsPerWorldUnit * uiScale;
    return scale > Tuned().ZoomCutoff;
}

Vector2 MapCamera::MapToScreen(Vector3 world) const {
    return Vector2(_camera->WorldToScreenPoint(world));
}

}  // namespace quorvel
