#include "client/map/view/map_camera.hpp"

#include <algorithm>
#include <cmath>

#include "client/map/vision/format/svg_asset.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/world/camera.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kFlightSeconds = 0.45f;
/// A spot flown to is shown with this much room around it.
constexpr float kSpotMargin = 1.08f;
/// The closest view shows this many world units from top to bottom: a handful of territories on a big map.
constexpr float kClosestViewHeight = 1.6f;
/// Screens narrower than this, for their height, are held upright.
constexpr float kPortrait = 0.8f;
/// Pixels along the free area's edges within which a point does not count as shown.
constexpr float kOnScreenMargin = 30;
/// Within this share of the farthest zoom the player counts as fully zoomed out.
constexpr float kFullyOut = 0.995f;
/// Past the bounds a drag moves the map at most this share of the pointer's move, and less the further it goes.
constexpr float kOverdragResistance = 0.5f;
/// Seconds in which the part of the view past the bounds shrinks to a third on letting go.
constexpr double kSpringSeconds = 0.09;
/// Seconds in which a glide slows to a third of its speed.
constexpr double kGlideSeconds = 0.35;
/// The hand's speed over this last stretch of a drag is the speed of the glide.
constexpr double kFlingWindow = 0.1;
/// Pixels a second below which a release does not glide, and at which a glide ends.
constexpr float kLeastFling = 60;
constexpr float kGlideEnds = 10;
/// Pixels a second above which a fling is not taken any faster.
constexpr float kFastestFling = 8000;
/// A spring ends when the view is within this many pixels of the bounds.
constexpr float kSpringEnds = 0.5f;
/// Frames after a resize, counted from the one that saw it, over which the panels' change still counts as part of
/// it.
constexpr int kResizeSettleTicks = 2;

}  // namespace

MapCamera::MapCamera(engine::Camera& camera) : _camera(camera) {}

engine::Camera& MapCamera::Camera() const {
    return *_camera;
}

void MapCamera::SetMapBounds(const Rect& bounds) {
    _bounds = bounds;
    // The margins are measured from the map's mean side, so that a long, narrow map gets as much room at its ends as
    // along its sides.
    _overDrag = (bounds.Width + bounds.Height) / 2 / 20;
    _buffer = Tuned().MapBuffer * _overDrag;
    _boundary = Vector2(bounds.Width + _buffer + _overDrag, bounds.Height + _buffer + _overDrag);
    _overdragMargin = _overDrag;
    RefreshBoundary();
    _camZoomMax = FarthestDistance();
    _fittedPixels = _camera->PixelRect();
    _fittedReserved = _reserved;
    _resizeAnchor.reset();
    _resizeTicksLeft = 0;
    _asFitted = false;
    UpdateFarPlane();
    const Rect pixels = _camera->PixelRect();
    LoggingVM::Log("CameraManager",
                   "Done loading map. screenSize={},{} svgSize=({}, {}) overdrag={} buffer={} boundary=({}, {}) "
                   "camZoomMax={}",
                   pixels.Width, pixels.Height, bounds.Width * kSvgUnitsPerWorldUnit,
                   bounds.Height * kSvgUnitsPerWorldUnit, _overDrag, _buffer, _boundary.x, _boundary.y,
                   FarthestDistance());
}

void MapCamera::RefreshBoundary() {
    const float margin = _overDrag + _buffer;
    _boundaryMin = Vector2(_bounds.XMin() - margin, _bounds.YMax() - _boundary.y);
    _boundaryMax = Vector2(_bounds.XMin() + _boundary.x, _bounds.YMax() + margin);
}

float MapCamera::RawZoomLevelToSeeRect(Vector2 size) const {
    return ZoomToSee(size, _camera->PixelRect(), _reserved);
}

float MapCamera::ZoomToSee(Vector2 size, const Rect& pixels, const Insets& reserved) const {
    // A window shrunk to nothing still gives a distance.
    const FreeArea free = FreeIn(pixels, reserved);
    const float width = std::max(free.Width, 1.f);
    const float height = std::max(free.Height, 1.f);
    const float screenHeight = std::max(pixels.Height, 1.f);
    // The tangent of half the vertical angle that the free area covers.
    const float a = std::tan(height / screenHeight * _camera->Settings().FieldOfView * 0.017453292f * 0.5f);
    if (size.x / width < size.y / height) {
        return size.y / a * 0.5f;
    }
    return height / width * (size.x / a * 0.5f);
}

void MapCamera::UpdateCamZoomMax() {
    Assert::Fatal(static_cast<bool>(_camera), "touch is null");
    if (_bounds.Width <= 0 && _bounds.Height <= 0) {
        return;
    }
    const float oldMax = _camZoomMax;
    const Rect oldPixels = _fittedPixels;
    const Insets oldReserved = _fittedReserved;
    const float newMax = FarthestDistance();
    _camZoomMax = newMax;
    _fittedPixels = _camera->PixelRect();
    _fittedReserved = _reserved;
    UpdateFarPlane();
    const float distance = Distance();
    if (oldPixels != _fittedPixels) {
        // The window changed size or shape. The screen's panels follow the new size a moment later, before or after
        // this, and their change counts as part of the resize.
        if (_resizeTicksLeft == 0) {
            const float oldPerPixel = HalfHeightAt(distance) * 2 / std::max(oldPixels.Height, 1.f);
            _resizeAnchor = Vector2(Current()) + FreeIn(oldPixels, oldReserved).Shift * oldPerPixel;
        }
        _resizeTicksLeft = kResizeSettleTicks;
    }
    const bool resizing = _resizeTicksLeft > 0;
    // A player who left the map as it opened, the whole map or on an upright phone its whole height, sees it fitted
    // to what the panels leave free now.
    if (distance > newMax || distance >= oldMax * kFullyOut || _asFitted) {
        const int settling = _resizeTicksLeft;
        ZoomToFit();
        _resizeTicksLeft = settling;
        return;
    }
    if (!resizing || !_resizeAnchor) {
        // A panel came, went or moved: the map stays still under the player's eyes.
        return Place(Current());
    }
    // What was in the middle of the free area stays there, where the camera's own centre could leave it under a
    // panel or off the screen.
    Place({*_resizeAnchor - Free().Shift * WorldPerPixel(distance), -distance});
}

float MapCamera::FitDistance(const Rect& pixels, const Insets& reserved) const {
    const FreeArea free = FreeIn(pixels, reserved);
    if (free.Width / std::max(free.Height, 1.f) < kPortrait) {
        return ZoomToSee({0, _boundary.y}, pixels, reserved);
    }
    return std::max(ZoomToSee(_boundary, pixels, reserved), NearestDistance());
}

void MapCamera::SceneActivated(std::string_view animation) {
    LoggingVM::Log("CameraManager", "SceneActivated {}", animation);
    if (_bounds.Width <= 0 && _bounds.Height <= 0) {
        return;
    }
    RefreshBoundary();
    UpdateCamZoomMax();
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
    return FreeIn(_camera->PixelRect(), _reserved);
}

MapCamera::FreeArea MapCamera::FreeIn(const Rect& pixels, const Insets& reserved) {
    return {.Width = std::max(pixels.Width - reserved.Horizontal(), pixels.Width * 0.25f),
            .Height = std::max(pixels.Height - reserved.Vertical(), pixels.Height * 0.25f),
            .Shift = Vector2((reserved.Left - reserved.Right) / 2, (reserved.Bottom - reserved.Top) / 2)};
}

float MapCamera::WorldPerPixel(float distance) const {
    return HalfHeightAt(distance) * 2 / std::max(_camera->PixelRect().Height, 1.f);
}

float MapCamera::FarthestDistance() const {
    // Fully zoomed out, the map and its margins fit what the panels leave free, not the whole screen.
    return std::max(RawZoomLevelToSeeRect(_boundary), NearestDistance());
}

float MapCamera::NearestDistance() const {
    return kClosestViewHeight / (HalfHeightAt(1) * 2);
}

MapCamera::Tuning& MapCamera::Tuned() {
    return RunState<Tuning>();
}

Vector3 MapCamera::FitPosition(const Rect& spot) const {
    // The spot fits the part of the screen that the panels leave free, and stands in its middle.
    const FreeArea free = Free();
    const float perUnit = HalfHeightAt(1) * 2 * free.Height / std::max(_camera->PixelRect().Height, 1.f);
    const float height = std::max(spot.Height, spot.Width / (free.Width / std::max(free.Height, 1.f))) * kSpotMargin;
    const float distance = std::clamp(height / perUnit, NearestDistance(), FarthestDistance());
    const Vector2 shift = free.Shift * WorldPerPixel(distance);
    return {spot.X + spot.Width / 2 - shift.x, spot.Y + spot.Height / 2 - shift.y, -distance};
}

void MapCamera::SetReservedSpace(const Insets& reserved) {
    if (reserved == _reserved) {
        return;
    }
    const float farthestBefore = FarthestDistance();
    _reserved = reserved;
    if (_bounds.Width <= 0 && _bounds.Height <= 0) {
        return;
    }
    LoggingVM::Log("CameraManager", "Reserved space {},{},{},{}: farthest zoom from {} to {}", reserved.Left,
                   reserved.Top, reserved.Right, reserved.Bottom, farthestBefore, FarthestDistance());
    UpdateCamZoomMax();
}

Vector2 MapCamera::FreeMiddle() const {
    return Vector2(Current()) + Free().Shift * WorldPerPixel(Distance());
}

std::pair<Vector2, Vector2> MapCamera::FreeMiddleRange(float distance, float allowance) const {
    const FreeArea free = Free();
    const Vector2 half = Vector2(free.Width, free.Height) * (WorldPerPixel(distance) / 2);
    Vector2 low = _boundaryMin + half - allowance;
    Vector2 high = _boundaryMax - half + allowance;
    // A view wider than the bounds keeps the bounds' middle in its own.
    for (int axis = 0; axis < 2; ++axis) {
        if (low[axis] > high[axis]) {
            const float middle = (_boundaryMin[axis] + _boundaryMax[axis]) / 2;
            low[axis] = middle - allowance;
            high[axis] = middle + allowance;
        }
    }
    return {low, high};
}

Vector3 MapCamera::ClampPosition(Vector3 position) const {
    const float distance = std::clamp(-position.z, NearestDistance(), FarthestDistance());
    const Vector2 shift = Free().Shift * WorldPerPixel(distance);
    const auto [low, high] = FreeMiddleRange(distance, 0);
    return {glm::clamp(Vector2(position) + shift, low, high) - shift, -distance};
}

void MapCamera::Place(Vector3 position, float allowance) {
    const float distance = std::clamp(-position.z, NearestDistance(), FarthestDistance());
    // The camera's own centre sits off the middle of the free area by the panels' offset.
    const Vector2 shift = Free().Shift * WorldPerPixel(distance);
    const auto [low, high] = FreeMiddleRange(distance, allowance);
    const Vector2 centre = glm::clamp(Vector2(position) + shift, low, high) - shift;
    // The camera stands back along its view from the point that it looks at, tilted or not.
    const Vector3 placed = Vector3(centre, 0) - Forward() * distance;
    if (placed != _camera->Transform().Position()) {
        _camera->Transform().SetPosition(placed);
    }
}

Vector2 MapCamera::Excess() const {
    const Vector2 middle = FreeMiddle();
    const auto [low, high] = FreeMiddleRange(Distance(), 0);
    return glm::max(middle - high, Vector2(0)) - glm::max(low - middle, Vector2(0));
}

void MapCamera::ZoomToFit() {
    StopFlight();
    _glide.reset();
    // On a phone held upright the whole of a wide map would be too small to read: it fills the free height instead,
    // and the player pans across.
    const float distance = FitDistance(_camera->PixelRect(), _reserved);
    const Vector2 shift = Free().Shift * WorldPerPixel(distance);
    Place({_bounds.X + _bounds.Width / 2 - shift.x, _bounds.Y + _bounds.Height / 2 - shift.y, -distance});
    _asFitted = true;
}

void MapCamera::Pan(Vector2 screenDelta) {
    StopFlight();
    _glide.reset();
    Place(Current() - Vector3(screenDelta * WorldPerPixel(Distance()), 0));
}

void MapCamera::Grab(double now) {
    StopFlight();
    _glide.reset();
    _handIsDown = true;
    _dragSamples.assign({{now, Vector2(Current())}});
}

void MapCamera::DragBy(Vector2 screenDelta, double now) {
    StopFlight();
    _glide.reset();
    const float distance = Distance();
    const Vector2 shift = Free().Shift * WorldPerPixel(distance);
    const auto [low, high] = FreeMiddleRange(distance, 0);
    Vector2 middle = Vector2(Current()) + shift;
    const Vector2 move = -screenDelta * WorldPerPixel(distance);
    for (int axis = 0; axis < 2; ++axis) {
        // Inside the bounds, and back towards them, the map follows the hand; past them each step goes less far, so
        // the view never gets the whole margin past.
        const float bound = move[axis] > 0 ? high[axis] : low[axis];
        const float side = move[axis] > 0 ? 1.f : -1.f;
        float left = std::abs(move[axis]);
        const float inside = std::max(0.f, (bound - middle[axis]) * side);
        const float free = std::min(left, inside);
        middle[axis] += free * side;
        left -= free;
        if (left > 0 && _overdragMargin > 0) {
            const float past = std::max(0.f, (middle[axis] - bound) * side);
            const float room = std::max(0.f, 1 - past / _overdragMargin);
            middle[axis] += std::min(left * kOverdragResistance * room * room, _overdragMargin - past) * side;
        }
    }
    Place({middle - shift, -distance}, _overdragMargin);
    _dragSamples.push_back({now, Vector2(Current())});
    std::erase_if(_dragSamples, [&](const DragSample& sample) { return sample.Time < now - 2 * kFlingWindow; });
}

void MapCamera::Release(double now) {
    _handIsDown = false;
    const Vector2 at(Current());
    Vector2 velocity(0);
    // The speed over the last moment of the drag: a hand that came to rest first flings nothing.
    const auto first =
        std::ranges::find_if(_dragSamples, [&](const DragSample& sample) { return sample.Time >= now - kFlingWindow; });
    if (first != _dragSamples.end() && now - first->Time > 1e-3) {
        velocity = (at - first->Position) / static_cast<float>(now - first->Time);
    }
    _dragSamples.clear();
    const float perPixel = WorldPerPixel(Distance());
    const float speed = glm::length(velocity) / perPixel;
    if (speed < kLeastFling) {
        velocity = Vector2(0);
    } else if (speed > kFastestFling) {
        velocity *= kFastestFling / speed;
    }
    if (velocity != Vector2(0) || Excess() != Vector2(0)) {
        _glide = Glide{velocity, now};
    }
}

void MapCamera::Catch() {
    StopFlight();
    if (_glide) {
        _glide->Velocity = Vector2(0);
    }
}

bool MapCamera::IsMomentumScrolling() const {
    return _glide && _glide->Velocity != Vector2(0);
}

void MapCamera::StepGlide(double now) {
    const float dt = static_cast<float>(std::max(0.0, now - _glide->Last));
    _glide->Last = now;
    const float distance = Distance();
    const float perPixel = WorldPerPixel(distance);
    const Vector2 shift = Free().Shift * perPixel;
    const auto [low, high] = FreeMiddleRange(distance, 0);
    Vector2 middle = Vector2(Current()) + shift;
    Vector2& velocity = _glide->Velocity;
    const float spring = static_cast<float>(std::exp(-dt / kSpringSeconds));
    const float slowing = static_cast<float>(std::exp(-dt / kGlideSeconds));
    for (int axis = 0; axis < 2; ++axis) {
        const float past = middle[axis] > high[axis]  ? middle[axis] - high[axis]
                           : middle[axis] < low[axis] ? middle[axis] - low[axis]
                                                      : 0.f;
        if (past != 0) {
            // Past the bounds: no glide, only the spring back, which ends on the bound itself.
            velocity[axis] = 0;
            const float bound = past > 0 ? high[axis] : low[axis];
            middle[axis] = std::abs(past * spring) < kSpringEnds * perPixel ? bound : bound + past * spring;
            continue;
        }
        // A glide stops at the bounds.
        middle[axis] += velocity[axis] * dt;
        if (middle[axis] > high[axis] || middle[axis] < low[axis]) {
            middle[axis] = std::clamp(middle[axis], low[axis], high[axis]);
            velocity[axis] = 0;
        }
        velocity[axis] *= slowing;
    }
    if (glm::length(velocity) < kGlideEnds * perPixel) {
        velocity = Vector2(0);
    }
    Place({middle - shift, -distance}, _overdragMargin);
    if (velocity == Vector2(0) && Excess() == Vector2(0)) {
        _glide.reset();
    }
}

void MapCamera::Zoom(float notches, Vector2 aboutScreenPoint) {
    StopFlight();
    // A pinch may zoom a map that the same hand holds past the bounds; it springs back when let go.
    const float allowance = _handIsDown ? _overdragMargin : 0;
    if (!_handIsDown) {
        _glide.reset();
    }
    const auto before = ScreenToMap(aboutScreenPoint);
    const float distance =
        std::clamp(Distance() * std::pow(kZoomPerNotch, notches), NearestDistance(), FarthestDistance());
    Vector3 position = Current();
    position.z = -distance;
    Place(position, allowance);
    if (const auto after = ScreenToMap(aboutScreenPoint); before && after) {
        position += Vector3(*before - *after, 0);
    }
    Place(position, allowance);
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
    _glide.reset();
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
    // The player's hand wins over any flight, and so does the map it flung.
    if (_handIsDown || IsMomentumScrolling()) {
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
    const float distance = std::clamp(RawZoomLevelToSeeRect({world.Width, world.Height}), minZoom, farthest);
    const Rect pixels = _camera->PixelRect();
    const Vector2 screenPos =
        options.ScreenPos.value_or(Vector2(pixels.X + pixels.Width / 2, pixels.Y + pixels.Height / 2) + Free().Shift);
    const Vector2 lookAt = Vector2(ClampPosition({LookAtSoTargetIsAt(world.Center(), screenPos, distance), -distance}));
    _glide.reset();
    LoggingVM::Log("CameraManager", "AnimateTo rect={} desiredZ={} origPos=({}, {}, {}) targetPosition=({}, {})",
                   svgSpot.ToString(), -distance, Current().x, Current().y, Current().z, lookAt.x, lookAt.y);
    _flight = Flight{Current(), {lookAt, -distance}, -1, std::move(contOpt), options.Seconds, true};
}

void MapCamera::FlyBackTo(Vector3 place) {
    StopFlight();
    if (_handIsDown || IsMomentumScrolling()) {
        return;
    }
    _glide.reset();
    const float distance = std::clamp(-place.z, NearestDistance(), FarthestDistance());
    _flight = Flight{Current(), ClampPosition({Vector2(place), -distance}), -1, {}, kFlightSeconds};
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
    // Whatever moves the camera now decides what is in view, rather than a resize just before.
    _resizeAnchor.reset();
    _resizeTicksLeft = 0;
    _asFitted = false;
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
    if (_resizeTicksLeft > 0 && --_resizeTicksLeft == 0) {
        _resizeAnchor.reset();
    }
    if (_bounds.Width > 0 && _camera->PixelRect() != _fittedPixels) {
        // The window changed size: the farthest zoom follows, as it does a panel's.
        UpdateCamZoomMax();
    }
    if (!_flight) {
        if (!_glide) {
            return false;
        }
        StepGlide(now);
        return true;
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
