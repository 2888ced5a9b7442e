/*
 * Moves a content object behind a fixed view and draws floating bars over its edges. Wheel and
 * page keys set a distance in _glideLeft, which Update() spends frame by frame; a drag moves the
 * content at once while Update() measures its speed, and that speed becomes the fling after
 * release. Setters and bars go through SetOffset(), which stops such motion first. Each route ends
 * in MoveTo(), which limits the offset, places the content and raises ValueChanged.
 */
#include "engine/controls/scroll_view.hpp"

#include <algorithm>
#include <cmath>

#include "engine/graphics/draw_list.hpp"
#include "engine/layout/layout_pass.hpp"
#include "engine/scene/stage.hpp"
#include "engine/ui/theme.hpp"

namespace quorvel::engine {
namespace {

constexpr float kUnitsPerNotch = 88;
// Less than a full view, so a tenth of the old page stays visible as a point of reference.
constexpr float kShareOfViewPerPage = 0.9f;
/// A column that is short of room squeezes its scroll view, but no further than this.
constexpr float kLeastViewSize = 48;

// Rates of exponential approach, per second.
constexpr float kGlideRate = 22;
constexpr float kVelocityTrackingRate = 25;
constexpr float kFlingDecayRate = 3;
// In units per second; a slower fling is stopped, since exponential decay alone would not reach
// zero.
constexpr float kRestingSpeed = 12;

// The share of the remaining way to cover in this time. Rate 22 at 60 frames per second gives
// about 0.31 a frame, and two half-length frames cover as much as one whole, so the motion does
// not depend on the frame rate.
float Approach(float rate, float seconds) {
    return 1 - std::exp(-rate * seconds);
}

/// A slim thumb that floats over the right or bottom edge of a scroll view while there is something to scroll.
class ScrollBar final : public InputHandler {
public:
    ScrollBar(ScrollView& view, Axis axis) : _view(view), _axis(axis) {}

    // The whole strip takes the pointer, not just the slim thumb. With nothing to scroll it takes
    // nothing, and presses reach the content below.
    bool IsHit(Vector2) const override { return IsNeeded(); }
    void OnPointerEnter(const PointerEvent&) override { ChangeLook(_hovered, true); }
    void OnPointerExit(const PointerEvent&) override { ChangeLook(_hovered, false); }

    bool OnPointerDown(const PointerEvent& event) override {
        const float intoThumb = Along(event.Position) - ThumbStart();
        const bool onThumb = intoThumb >= 0 && intoThumb <= ThumbLength();
        // Remembers where the thumb was caught so that it does not jump. A press beside the thumb
        // holds it by its middle, and the OnDrag() call below centres it under the pointer at
        // once.
        _grip = onThumb ? intoThumb : ThumbLength() / 2;
        OnDrag(event);
        return true;
    }

    bool OnBeginDrag(const PointerEvent&) override { return _dragging = true; }
    void OnEndDrag(const PointerEvent&) override { ChangeLook(_dragging, false); }

    void OnDrag(const PointerEvent& event) override {
        Vector2 offset = _view->Offset();
        // The inverse of ThumbStart(). On a track of 200 with a range of 600 the thumb is 50 long
        // and travels 150; a pointer at 100 with a grip of 25 gives 75 / 150 * 600 = 300.
        offset[_axis] = (Along(event.Position) - _grip) / Travel() * _view->Range()[_axis];
        _view->SetOffset(offset);
    }

    void Paint(DrawList& list) const override {
        if (!IsNeeded()) {
            return;
        }
        const bool lit = _hovered || _dragging;
        const float thickness = lit ? 8 : 4;
        const Rect track = RectTransform().LocalRect();
        const Rect thumb = _axis == kVertical
                               ? Rect{track.XMax() - kEdgeGap - thickness, track.YMax() - ThumbStart() - ThumbLength(),
                                      thickness, ThumbLength()}
                               : Rect{track.X + ThumbStart(), track.Y + kEdgeGap, ThumbLength(), thickness};
        list.DrawPanel(thumb, {.Fill = lit ? Theme::kMutedText : Theme::kStrongBorder, .Radius = Theme::kPillRadius});
    }

private:
    static constexpr float kReach = 10;
    static constexpr float kEdgeGap = 2;
    static constexpr float kShortestThumb = 28;

    void OnAttach() override {
        const bool vertical = _axis == kVertical;
        RectTransform().SetAnchors({vertical ? 1 : 0, 0}, {1, vertical ? 1 : 0});
        RectTransform().SetOffsets(vertical ? Vector2(-kReach, kEdgeGap) : Vector2(kEdgeGap, 0),
                                   vertical ? Vector2(0, -kEdgeGap) : Vector2(-kEdgeGap, kReach));
    }

    // The handle is tested first, because the range is read through it. An overflow of less than
    // one unit does not bring up a bar.
    bool IsNeeded() const { return _view && _view->ShowsBars() && _view->Range()[_axis] >= 1; }
    float Length() const { return RectTransform().Size()[_axis]; }
    // Used as a divisor in OnDrag(), so it stays at 1 or more even when the thumb fills the track.
    float Travel() const { return std::max(1.f, Length() - ThumbLength()); }
    float ThumbStart() const { return Travel() * _view->Offset()[_axis] / std::max(1.f, _view->Range()[_axis]); }

    float ThumbLength() const {
        const float shown = Length() / std::max(1.f, Length() + _view->Range()[_axis]);
        // A range of 3800 on a track of 200 would give a thumb of 10, which is raised to 28 to
        // stay easy to catch. The outer min covers tracks shorter than that.
        return std::min(Length(), std::max(kShortestThumb, Length() * shown));
    }

    /// From the left or top end of the track.
    float Along(Vector2 screenPoint) const {
        const Vector2 local = RectTransform().ScreenToLocal(screenPoint);
        const Rect track = RectTransform().LocalRect();
        return _axis == kVertical ? track.YMax() - local.y : local.x - track.X;
    }

    Handle<ScrollView> _view;
    Axis _axis;
    float _grip = 0;
    bool _hovered = false;
    bool _dragging = false;
};

}  // namespace

Vector2 ScrollView::Range() const {
    return glm::max(Vector2(0, 0), _content->RectTransform().Size() - RectTransform().Size());
}

void ScrollView::SetOffset(Vector2 offset) {
    // Content added just now has no final size yet, and Range() would limit the offset to the old
    // one.
    ForceLayoutPass();
    Halt();
    MoveTo(offset);
}

Vector2 ScrollView::NormalizedPosition() const {
    const Vector2 range = Range();
    // Offsets count down from the top while the result counts up from the bottom: offset 100 in a
    // range of 400 gives 0.75.
    return {range.x > 0 ? _offset.x / range.x : 0, range.y > 0 ? 1 - _offset.y / range.y : 1};
}

void ScrollView::SetNormalizedPosition(Axis axis, float position) {
    // Needed although SetOffset() lays out too, because the range is read before that call.
    ForceLayoutPass();
    Vector2 offset = _offset;
    offset[axis] = Range()[axis] * (axis == kVertical ? 1 - position : position);
    SetOffset(offset);
}

void ScrollView::ScrollIntoView(const Object& target) {
    ForceLayoutPass();
    Rect wanted = target.RectTransform().LocalRect();
    // Carries the rectangle up through the parents until it is in the content's own space. The
    // target must lie inside the content for this to end there.
    for (const Object* step = &target; step && step != _content.Get(); step = step->Parent()) {
        wanted = step->RectTransform().FlatToParent().Bounds(wanted);
    }
    wanted = wanted.Expanded(Theme::kItemGap);
    const Vector2 start(wanted.XMin(), -wanted.YMax());
    // Ignoring the gap, a target from 500 to 540 in a view 300 high moves offset 0 to 240 and
    // offset 600 to 500. Offsets between those stay. If the target is larger than the view, its
    // top left wins.
    SetOffset(glm::min(start, glm::max(_offset, start + wanted.Size() - RectTransform().Size())));
}

bool ScrollView::IsMoving() const {
    return _glideLeft != Vector2(0, 0) || (!_dragging && _velocity != Vector2(0, 0));
}

bool ScrollView::OnBeginDrag(const PointerEvent& event) {
    // The stronger direction decides, and a drag along an axis without range is declined.
    const Axis axis = std::abs(event.Delta.x) > std::abs(event.Delta.y) ? kHorizontal : kVertical;
    _dragging = Range()[axis] > 0;
    // Without this, the first speed measured would include movement from before the drag.
    _offsetLastFrame = _offset;
    return _dragging;
}

void ScrollView::OnDrag(const PointerEvent& event) {
    // The delta is turned into the view's own units, so the content keeps up with the pointer in a
    // scaled view.
    const Vector2 moved = RectTransform().FlatToScreen().Inverse().ApplyToDirection(event.Delta);
    MoveTo(_offset + Vector2(-moved.x, moved.y));
}

bool ScrollView::OnWheel(const PointerEvent& event) {
    // Shift turns the wheel sideways, unless the device already reports horizontal movement.
    const bool sideways = event.Held.Shift && event.Delta.x == 0;
    return Glide(-kUnitsPerNotch * (sideways ? Vector2(event.Delta.y, 0) : event.Delta));
}

bool ScrollView::OnKey(const RawKey& key) {
    // Other keys give a distance of zero, for which Glide() returns false, so they are not
    // consumed.
    const float direction = key.Key == KeyCode::PageDown ? 1.f : key.Key == KeyCode::PageUp ? -1.f : 0.f;
    return Glide({0, direction * RectTransform().Height() * kShareOfViewPerPage});
}

std::optional<SizeRequest> ScrollView::Measure(Axis axis) const {
    const SizeRequest content = MeasureOf(*_content, axis);
    if (!_scrolls[axis]) {
        return SizeRequest{content.Min, content.Preferred, content.Flexible};
    }
    return SizeRequest{std::min(content.Preferred, kLeastViewSize), content.Preferred, 1};
}

void ScrollView::Arrange(Axis axis) {
    const float view = RectTransform().Size()[axis];
    const Vector2 before = _content->RectTransform().Size();
    _content->RectTransform().SetSize(axis,
                                      _scrolls[axis] ? std::max(view, MeasureOf(*_content, axis).Preferred) : view);
    if (_content->RectTransform().Size() != before) {
        ShowBarsAgain();
    }
    // Content may have shrunk, so the offset is limited again once the vertical size is set.
    if (axis == kVertical) {
        MoveTo(_offset);
    }
}

void ScrollView::ShowBarsAgain() const {
    // The bars draw the offset and the content's size, which are not their own.
    for (const Handle<Object>& bar : _bars) {
        if (bar) {
            bar->RequestRedraw();
        }
    }
}

void ScrollView::OnAttach() {
    _content = Object::CreateUi("Content", &Owner());
    _content->RectTransform().Pin({0, 1});
    for (const Axis axis : {kHorizontal, kVertical}) {
        _bars[axis] = Object::CreateUi("ScrollBar", &Owner());
        _bars[axis]->Add<ScrollBar>(*this, axis);
    }
}

void ScrollView::OnDisable() {
    Halt();
    _dragging = false;
}

void ScrollView::Update() {
    const float seconds = Owner().Stage().DeltaTime();
    // The drag branch divides by this time, so a paused frame must not get there.
    if (seconds <= 0) {
        return;
    }
    if (_dragging) {
        const Vector2 speed = (_offset - std::exchange(_offsetLastFrame, _offset)) / seconds;
        _velocity = glm::mix(_velocity, speed, Approach(kVelocityTrackingRate, seconds));
    } else if (_glideLeft != Vector2(0, 0)) {
        // The last unit is covered in one step, since an exponential approach would never quite
        // arrive.
        const Vector2 step = glm::length(_glideLeft) < 1 ? _glideLeft : _glideLeft * Approach(kGlideRate, seconds);
        // Reduced before MoveTo(), which raises ValueChanged. A listener may call SetOffset(), and
        // writing the rest afterwards would undo its Halt().
        _glideLeft -= step;
        MoveTo(_offset + step);
    } else if (_velocity != Vector2(0, 0)) {
        const Vector2 target = Clamped(_offset + _velocity * seconds);
        // An unchanged target means the fling is against the edge in each direction it still
        // moves.
        const bool spent = glm::length(_velocity) < kRestingSpeed || target == _offset;
        _velocity *= spent ? 0 : 1 - Approach(kFlingDecayRate, seconds);
        MoveTo(target);
    }
}

void ScrollView::Halt() {
    _velocity = _glideLeft = {0, 0};
}

Vector2 ScrollView::Clamped(Vector2 offset) const {
    // The sum is not a number if either part is not, and clamping would let that through. Such a
    // request leaves the offset where it is.
    return std::isnan(offset.x + offset.y) ? _offset : glm::clamp(offset, Vector2(0, 0), Range());
}

void ScrollView::MoveTo(Vector2 offset) {
    const Vector2 previous = std::exchange(_offset, Clamped(offset));
    if (_offset != previous) {
        _content->RectTransform().SetAnchoredPosition({-_offset.x, _offset.y});
        ShowBarsAgain();
        // Raised last, so listeners find the offset and content already in place.
        ValueChanged.Raise(NormalizedPosition());
    }
}

bool ScrollView::Glide(Vector2 distance) {
    // New distance is added to where the running glide will end, so quick notches add up. With a
    // range of 100, notches of 88 head for 88, then 100, and the third returns false.
    const Vector2 heading = Clamped(_offset + _glideLeft);
    const Vector2 target = Clamped(heading + distance);
    if (glm::distance(target, heading) < 0.01f) {
        return false;
    }
    _velocity = {0, 0};
    _glideLeft = target - _offset;
    return true;
}

}  // namespace quorvel::engine
