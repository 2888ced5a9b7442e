#include "engine/controls/slider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/theme.hpp"

namespace quorvel::engine {
namespace {

constexpr float kHandleSize = 20;
constexpr float kHalo = 4;
constexpr float kTrackThickness = 6;
constexpr float kMeterThickness = 8;
constexpr float kKeyStepsAcrossRange = 20;
constexpr SizeRequest kBarWidth{64, 160, 1};
constexpr Insets kTravelInsets = Insets::Symmetric(kHandleSize / 2, 0);

void DrawBar(DrawList& list, const Rect& track, float fraction, const Color& color) {
    list.DrawPanel(track, {.Fill = Theme::kBorder, .Radius = Theme::kPillRadius});
    if (fraction > 0) {
        const Rect filled{track.X, track.Y, std::max(track.Height, track.Width * fraction), track.Height};
        list.DrawPanel(filled, {.Fill = color, .Radius = Theme::kPillRadius});
    }
}

}  // namespace

void Slider::SetValue(float value) {
    if (ChangeLook(_value, Constrained(value))) {
        ValueChanged.Raise(_value);
    }
}

void Slider::SetRange(float min, float max) {
    ChangeLook(_min, min);
    ChangeLook(_max, std::max(min, max));
    SetValue(_value);
}

void Slider::SetWholeNumbers(bool whole) {
    _wholeNumbers = whole;
    SetValue(_value);
}

bool Slider::OnPointerDown(const PointerEvent& event) {
    if (!Control::OnPointerDown(event)) {
        return false;
    }
    _grabbed = MayAct();
    if (_grabbed) {
        MoveTo(event.Position);
    }
    return true;
}

bool Slider::OnKey(const RawKey& key) {
    const float step = _wholeNumbers ? 1 : (_max - _min) / kKeyStepsAcrossRange;
    float target = 0;
    switch (key.Key) {
        case KeyCode::LeftArrow:
        case KeyCode::DownArrow: target = _value - step; break;
        case KeyCode::RightArrow:
        case KeyCode::UpArrow: target = _value + step; break;
        case KeyCode::Home: target = _min; break;
        case KeyCode::End: target = _max; break;
        default: return false;
    }
    if (MayAct()) {
        SetValue(target);
    }
    return true;
}

std::optional<SizeRequest> Slider::Measure(Axis axis) const {
    return axis == kHorizontal ? kBarWidth : SizeRequest{Theme::kCompactControlHeight, Theme::kCompactControlHeight};
}

void Slider::Paint(DrawList& list) const {
    const Rect travel = Travel();
    DrawBar(list, Rect::FromCenter(travel.Center(), {travel.Width + kTrackThickness, kTrackThickness}),
            NormalizedValue(), Theme::kAccent);
}

void Slider::PaintOver(DrawList& list) const {
    const Rect travel = Travel();
    const Rect handle =
        Rect::FromCenter({travel.X + travel.Width * NormalizedValue(), travel.Center().y}, Vector2(kHandleSize));
    if (IsHovered() || IsPressed() || ShowsFocus()) {
        list.DrawPanel(handle.Expanded(kHalo),
                       {.Fill = ShowsFocus() ? Theme::kAccent : Theme::kSelection, .Radius = Theme::kPillRadius});
    }
    list.DrawPanel(handle, {.Fill = Theme::kStrongText,
                            .Radius = Theme::kPillRadius,
                            .ShadowBlur = 4,
                            .ShadowOffset = {0, -1},
                            .ShadowColor = Theme::kShadow});
}

void Slider::OnAttach() {
    _handleArea = Object::CreateUi("HandleArea", &Owner());
    _handleArea->RectTransform().Stretch(kTravelInsets);
}

float Slider::Constrained(float value) const {
    return std::isnan(value) ? _min : std::clamp(_wholeNumbers ? std::round(value) : value, _min, _max);
}

Rect Slider::Travel() const {
    return RectTransform().LocalRect().Inset(kTravelInsets);
}

void Slider::MoveTo(Vector2 screenPoint) {
    const Rect travel = Travel();
    const float along = (RectTransform().ScreenToLocal(screenPoint).x - travel.X) / std::max(1.f, travel.Width);
    SetValue(std::lerp(_min, _max, std::clamp(along, 0.f, 1.f)));
}

Meter::Meter() : Graphic(Theme::kAccent) {}

void Meter::SetFraction(float fraction) {
    ChangeLook(_fraction, fraction > 0 ? std::min(fraction, 1.f) : 0);
}

std::optional<SizeRequest> Meter::Measure(Axis axis) const {
    return axis == kHorizontal ? kBarWidth : SizeRequest{kMeterThickness, kMeterThickness};
}

void Meter::Paint(DrawList& list) const {
    DrawBar(list, Bounds(), _fraction, GetColor());
}

}  // namespace quorvel::engine
