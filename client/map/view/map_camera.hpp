#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/rect.hpp"
#include "engine/math/vector.hpp"
#include "engine/scene/handle.hpp"
#include "shared/foundation/geometry/shapes.hpp"

namespace quorvel {

namespace engine {
class Camera;
}

/// Moves a camera over a map in the z = 0 plane: pans, zooms about a point, flies to a spot, and keeps the map in view.
/// Positions on the screen are pixels from the bottom left; on the map, world units.
///
/// What the panels leave free of the screen (the view) stays within the bounds: the map and a margin of `_overDrag` +
/// `_buffer` around it. A hand dragging the map pulls the view up to `OverdragMargin` further past them, against a
/// growing resistance; let go, the map springs back inside, and a flung map glides on until it slows or meets them.
class MapCamera {
public:
    explicit MapCamera(engine::Camera& camera);

    engine::Camera& Camera() const;
    /// The map's bounds, from which the margins, the bounds of the view and the farthest zoom follow.
    void SetMapBounds(const engine::Rect& bounds);
    const engine::Rect& MapBounds() const { return _bounds; }

    /// A twentieth of the map's mean side: how far a hand may pull the view past the bounds.
    float OverDrag() const { return _overDrag; }
    /// `MapBuffer` times `OverDrag`: the margin of sea that the bounds add around the map, beyond the overdrag.
    float Buffer() const { return _buffer; }
    /// The map's size with both margins added once: what the view shows fully zoomed out.
    engine::Vector2 Boundary() const { return _boundary; }
    float OverdragMargin() const { return _overdragMargin; }
    /// The corners of the area that the view stays within, in world units.
    engine::Vector2 BoundaryMin() const { return _boundaryMin; }
    engine::Vector2 BoundaryMax() const { return _boundaryMax; }
    /// Lets the view travel `OverDrag` + `Buffer` past every edge of the map.
    void RefreshBoundary();
    /// The camera's distance at which a rectangle of `size` world units just fits what the panels leave free.
    float RawZoomLevelToSeeRect(engine::Vector2 size) const;
    /// Re-fits the farthest zoom and the far plane to the free part of the screen. A player who was fully zoomed out,
    /// or left the map as `ZoomToFit` showed it, sees it fitted afresh; any other keeps the view, kept within the
    /// bounds: the camera stays still when a panel changes, and the middle of the free area stays on the same point
    /// of the map when the window changes size.
    void UpdateCamZoomMax();
    /// The map's screen shows again, after the `animation` that brought it: the bounds and the farthest zoom are fitted
    /// afresh, to whatever changed while it was hidden.
    void SceneActivated(std::string_view animation);
    /// The point looked at, with minus the distance as z, moved so that the view lies within the bounds at that
    /// distance.
    engine::Vector3 ClampPosition(engine::Vector3 position) const;

    /// The pixels along each side that panels cover. Spots are fitted to the rest of the screen, and fully zoomed out
    /// the whole map fits beside the panels. A player who was fully zoomed out stays so; one zoomed in keeps the view.
    void SetReservedSpace(const engine::Insets& reserved);
    const engine::Insets& ReservedSpace() const { return _reserved; }
    /// Shows the whole map, or on an upright phone its whole height.
    void ZoomToFit();
    /// Moves the map by the pointer's move, held within the bounds.
    void Pan(engine::Vector2 screenDelta);
    /// A hand takes the map: a flight stops, a glide too.
    void Grab(double now);
    /// The hand on the map moves it; past the bounds it moves less and less, up to `OverdragMargin`.
    void DragBy(engine::Vector2 screenDelta, double now);
    /// The hand lets go: a map pulled past the bounds springs back, and one moving fast glides on.
    void Release(double now);
    /// A press on the map stops a flight or a glide where it is; whoever waits on the flight is told, and a map
    /// pulled past the bounds still springs back.
    void Catch();
    /// How much nearer one notch of the wheel brings the view: the distance shrinks to this share of itself.
    static constexpr float kZoomPerNotch = 0.85f;
    /// Positive notches come closer, keeping the point under the pointer where it is.
    void Zoom(float notches, engine::Vector2 aboutScreenPoint);
    /// Zooms about the middle of what the panels leave free, as the plus and minus buttons do.
    void ZoomAboutFreeMiddle(float notches);
    /// Brings the rectangle into view, over a short flight unless `instant`. `arrivedOpt` runs at the end, or when the
    /// flight is stopped or replaced.
    void AnimateTo(const engine::Rect& spot, std::function<void()> arrivedOpt = {}, bool instant = false);
    /// How a flight to a spot of the drawing goes.
    struct FlightOptions {
        /// Flies even when the spot already shows readably.
        bool AnimateEvenIfAlreadyOnScreen = false;
        /// The closest that the flight comes, as the camera's distance in world units; by default the distance at
        /// which the map still reads as a map rather than as a few shapes.
        std::optional<float> MinZoom;
        /// The screen point, in pixels, on which the spot's middle lands; by default the middle of the free area.
        std::optional<engine::Vector2> ScreenPos;
        float Seconds = 0.3f;
    };
    /// The closest a flight comes unless told otherwise.
    static constexpr float kDefaultMinZoom = 2 * 6.382979f;
    /// Flies to a rectangle of the drawing (SVG units, y down), so that it fills the view, or lands its middle on a
    /// screen point. The spot that already shows readably stays put, and so does everything while the player's
    /// hand is on the map; `contOpt` then runs at once, and otherwise when the flight ends, is stopped or replaced.
    void AnimateTo(const RectangleVM& svgSpot, const FlightOptions& options, std::function<void()> contOpt = {});
    /// The point looked at, with minus the distance to it as z: what `Place` and `FlyBackTo` take.
    engine::Vector3 Current() const;
    /// Flies back to a place that `Current` gave, held within the bounds as they are now. The player's hand on the
    /// map, or the map it flung, wins over it.
    void FlyBackTo(engine::Vector3 place);
    /// Whether the player is dragging or pinching the map, which no flight fights.
    bool HandIsDown() const { return _handIsDown; }
    /// Whether the map glides on after a fling.
    bool IsMomentumScrolling() const;
    /// Pixels to a point of the interface, for what counts as readable.
    float UiScale = 1;
    /// What the debug menu can change about every map camera, for the rest of the run.
    struct Tuning {
        /// The margin of sea around the map, in overdrags.
        float MapBuffer = 3;
        /// Map units to a point of the interface beyond which nothing on the map can be read.
        float ZoomCutoff = 2;
    };
    /// This run's; the next run of the application starts from the defaults again.
    static Tuning& Tuned();
    bool IsAnimating() const { return _flight.has_value(); }
    /// Whether the camera moves of itself: in a flight, a glide or a spring back into the bounds.
    bool IsMoving() const { return _flight.has_value() || _glide.has_value(); }
    /// Ends a flight where it is; whoever waits on its arrival is told. The player's hand does this, by dragging,
    /// zooming or pinching.
    void StopFlight();
    /// Whether the whole rectangle shows in the free part of the screen, at a zoom at which the map can be read.
    bool ShowsReadably(const engine::Rect& spot, float uiScale) const;
    /// Advances a flight or a glide. Returns whether the camera moved.
    bool Tick(double now);

    /// Where a ray through the screen point meets the map's plane.
    std::optional<engine::Vector2> ScreenToMap(engine::Vector2 screen) const;
    engine::Vector2 MapToScreen(engine::Vector3 world) const;
    /// A point of the drawing (SVG units) on the interface's canvas, whose world is the window's pixels: where a
    /// panel goes to stand over a territory.
    engine::Vector2 SvgToCanvasWorld(PointVM svg) const;
    /// The point that the camera looks at, at its present distance, for which the world point shows at the screen
    /// point.
    engine::Vector2 CameraPositionSoTargetIsAtScreenPosition(engine::Vector2 target, engine::Vector2 screenPos) const;
    /// Whether a point of the map shows in the part of the screen that panels leave free, clear of its edges. Fully
    /// zoomed out, every point counts as shown.
    bool IsOnScreen(engine::Vector3 world) const;
    /// Whether the map is drawn so small that nothing on it can be read: more than two map units to a point of the
    /// interface, at `uiScale` pixels to a point.
    bool ZoomedTooFarOutToSeeAnything(float uiScale) const;
    /// The camera's distance from the point of the map that it looks at.
    float Distance() const;
    /// The distance at which the whole map just fits what the panels leave free.
    float FarthestDistance() const;
    float CameraZ() const;

private:
    struct Flight {
        engine::Vector3 From;
        engine::Vector3 To;
        double Start = -1;
        std::function<void()> Arrived;
        float Seconds = 0.45f;
        bool QuadraticEase = false;
    };

    /// After a release: the free area's middle moves on at `Velocity`, world units a second, and where it lies past
    /// the bounds it springs back.
    struct Glide {
        engine::Vector2 Velocity{0};
        double Last = 0;
    };
    /// Where the hand was, for how fast it moved when it let go.
    struct DragSample {
        double Time = 0;
        engine::Vector2 Position{0};
    };

    engine::Vector3 Forward() const;
    float HalfHeightAt(float distance) const;
    float Aspect() const;
    float NearestDistance() const;
    /// The pixels that panels leave free, and the offset of their middle from the screen's.
    struct FreeArea {
        float Width = 0;
        float Height = 0;
        engine::Vector2 Shift;
    };
    FreeArea Free() const;
    static FreeArea FreeIn(const engine::Rect& pixels, const engine::Insets& reserved);
    /// `RawZoomLevelToSeeRect` on a screen of those pixels, with those panels.
    float ZoomToSee(engine::Vector2 size, const engine::Rect& pixels, const engine::Insets& reserved) const;
    /// The distance at which `ZoomToFit` shows the map on such a screen.
    float FitDistance(const engine::Rect& pixels, const engine::Insets& reserved) const;
    float WorldPerPixel(float distance) const;
    engine::Vector3 FitPosition(const engine::Rect& spot) const;
    engine::Vector2 LookAtSoTargetIsAt(engine::Vector2 target, engine::Vector2 screenPos, float distance) const;
    /// The least and most that the free area's middle may be at the distance, along each axis, `allowance` past the
    /// bounds.
    std::pair<engine::Vector2, engine::Vector2> FreeMiddleRange(float distance, float allowance) const;
    /// Puts the camera there, keeping the view within the bounds, or `allowance` past them.
    void Place(engine::Vector3 position, float allowance = 0);
    /// How far past the bounds the view lies, along each axis, signed by the side.
    engine::Vector2 Excess() const;
    void StepGlide(double now);
    engine::Vector2 FreeMiddle() const;
    /// Moves the camera's far plane beyond the farthest zoom, so that a big map is never cut off.
    void UpdateFarPlane();

    engine::Handle<engine::Camera> _camera;
    engine::Rect _bounds;
    engine::Insets _reserved;
    std::optional<Flight> _flight;
    std::optional<Glide> _glide;
    std::vector<DragSample> _dragSamples;
    bool _handIsDown = false;
    float _overDrag = 0;
    float _buffer = 0;
    engine::Vector2 _boundary{0};
    float _overdragMargin = 0;
    engine::Vector2 _boundaryMin{0};
    engine::Vector2 _boundaryMax{0};
    /// The farthest zoom as last fitted, and the screen it was fitted to, to tell a player fully zoomed out.
    float _camZoomMax = 0;
    engine::Rect _fittedPixels;
    engine::Insets _fittedReserved;
    /// The point of the map in the middle of the free area before the window last changed size, kept there while
    /// the panels settle on the new screen, until the camera is moved.
    std::optional<engine::Vector2> _resizeAnchor;
    int _resizeTicksLeft = 0;
    /// Whether the view is still the one `ZoomToFit` gave, which nothing has moved since.
    bool _asFitted = false;
    /// The far plane as it was before this class first moved it.
    std::optional<float> _initialFarClipPlane;
};

}  // namespace quorvel
