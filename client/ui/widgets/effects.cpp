/*
 * Builds lines and a spinner out of four-cornered shapes, and makes elements pulse in alpha,
 * border, colour or size. The drawn classes split the work: Geometry computes corners without
 * drawing, and Paint passes them to the draw list. The pulsing classes work out each update from a
 * fixed starting value and the clock, not from the last result, so the changes do not add up over
 * time. ImagePulsate takes its starting values in Init and PulsateColor in Start, while
 * PulsateScale starts from 1.
 */
#include "client/ui/widgets/effects.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "client/platform/application/device.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/transform.hpp"
#include "shared/foundation/core/breadcrumb.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2;

/// Half the width, across the line from one point to the other.
Vector2 Across(Vector2 from, Vector2 to, float width) {
    // From (0, 0) to (10, 0) with width 4, the angle is a quarter turn and the result (0, 2). Two
    // equal points still give a direction, with no division by a zero length.
    const float angle = std::atan2(to.y - from.y, to.x - from.x) + kQuarterTurn;
    return Vector2(std::cos(angle), std::sin(angle)) * (width * 0.5f);
}

Vector2 Bezier(Vector2 start, Vector2 control, Vector2 end, float t) {
    return (1 - t) * (1 - t) * start + 2 * (1 - t) * t * control + t * t * end;
}

void DrawQuad(DrawList& list, const Quad& quad, const Color& color) {
    list.DrawConvex(quad, color);
}

// The share is not limited here, so both callers clamp it to 0 to 1 first.
Color Mix(const Color& from, const Color& to, float share) {
    return Color{from.R + (to.R - from.R) * share, from.G + (to.G - from.G) * share, from.B + (to.B - from.B) * share,
                 from.A + (to.A - from.A) * share};
}

}  // namespace

Quad StraightLine::Geometry() const {
    const Vector2 o = Across(StartPosition, EndPosition, Width);
    // The corners run round the band. Swapping the last two would cross the outline, which has to
    // be convex for DrawQuad.
    return {StartPosition + o, StartPosition - o, EndPosition - o, EndPosition + o};
}

void StraightLine::Paint(DrawList& list) const {
    DrawQuad(list, Geometry(), GetColor());
}

std::vector<Quad> CurvedLine::Geometry() const {
    std::vector<Quad> quads;
    // One offset serves the whole curve, so neighbouring pieces share an edge and leave no gap at
    // the bends.
    const Vector2 o = Across(StartPosition, EndPosition, Width);
    const int cycle = NumOn + NumOff;
    for (int i = 0; i < NumSegments; ++i) {
        // With NumOn 2 and NumOff 1, pieces 0 and 1 are drawn, 2 is skipped and 3 is drawn. If
        // both are 0, the test avoids a modulo by zero and nothing is drawn.
        if ((cycle == 0 ? i : i % cycle) >= NumOn) {
            continue;
        }
        const Vector2 p0 = Bezier(StartPosition, ControlPosition, EndPosition, static_cast<float>(i) / NumSegments);
        const Vector2 p1 = Bezier(StartPosition, ControlPosition, EndPosition, static_cast<float>(i + 1) / NumSegments);
        quads.push_back({p0 + o, p0 - o, p1 - o, p1 + o});
    }
    return quads;
}

void CurvedLine::Paint(DrawList& list) const {
    for (const Quad& quad : Geometry()) {
        DrawQuad(list, quad, GetColor());
    }
}

std::vector<LoadingSpinner::Spoke> LoadingSpinner::Geometry(int tickCount) const {
    std::vector<Spoke> spokes;
    // The period is a divisor below, so one of zero or less gives no spokes.
    if (NumSpokes < 1 || FreqMS <= 0) {
        return spokes;
    }
    // The share of the period that has passed: at tick 2500 with a period of 2000 it is 0.25.
    const float phase = static_cast<float>(tickCount % FreqMS) / static_cast<float>(FreqMS);
    for (int i = 0; i < NumSpokes; ++i) {
        const float theta = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(NumSpokes);
        const Vector2 d(std::cos(theta), std::sin(theta));
        const Vector2 w = Vector2(std::cos(theta + kQuarterTurn), std::sin(theta + kQuarterTurn)) * (TickWidth * 0.5f);
        float a = -phase - static_cast<float>(i) / static_cast<float>(NumSpokes);
        while (a < 0) {
            a += 1;
        }
        // With 12 spokes at phase 0, spoke 3 has a = 0.75 and a fade of 0.5, an even mix. Where a
        // is 0.5 or less, the spoke has the plain background colour. As the phase grows, the
        // brightest place moves to lower indexes.
        const float fade = std::clamp((1 - a) * 2, 0.f, 1.f);
        spokes.push_back({{d * InnerCircleRadius + w, d * OuterCircleRadius + w, d * OuterCircleRadius - w,
                           d * InnerCircleRadius - w},
                          Mix(GetColor(), BackgroundColor, fade)});
    }
    return spokes;
}

void LoadingSpinner::Paint(DrawList& list) const {
    const Vector2 center = Bounds().Center();
    for (Spoke spoke : Geometry(Utility::TickCount())) {
        for (Vector2& corner : spoke.Corners) {
            corner += center;
        }
        DrawQuad(list, spoke.Corners, spoke.Color);
    }
}

void LoadingSpinner::Update() {
    Breadcrumb::Set("LoadingSpinner.Update");
    // The colours depend on the time at which Paint runs, so without this request the spinner
    // would stand still.
    RequestRedraw();
}

ImagePulsate& ImagePulsate::Init() {
    _image = Owner().Require<Graphic>();
    // Calling Init again in mid-pulse would take the current, raised alpha as the new base.
    _startAlpha = _image->GetColor().A;
    const auto* panel = dynamic_cast<const Panel*>(_image.Get());
    _startOutlineOpt =
        panel && panel->Style().BorderWidth > 0 ? std::optional(panel->Style().BorderWidth) : std::nullopt;
    return *this;
}

void ImagePulsate::Update() {
    if (Graphic* image = _image.Get()) {
        Breadcrumb::Set("ImagePulsate.Update");
        const float c = Utility::Cycle(FreqMS, 0);
        // Only the alpha is replaced, so a colour set elsewhere in the meantime is kept.
        image->SetColor(image->GetColor().WithAlpha(_startAlpha + c * ImageAlphaToAdd));
        if (_startOutlineOpt) {
            // The cast holds because Init sets the outline width only when the graphic is a Panel.
            auto& panel = static_cast<Panel&>(*image);
            panel.SetBorder(*_startOutlineOpt + c * OutlineDistanceToAdd.x, panel.Style().BorderColor);
        }
    }
}

void PulsateColor::Start() {
    // Unlike ImagePulsate, an element without a graphic is accepted, and Update then leaves it
    // alone.
    _image = Owner().Get<Graphic>();
    if (_image) {
        _startColor = _image->GetColor();
    }
}

void PulsateColor::Update() {
    Breadcrumb::Set("PulsateColor.Update");
    if (Graphic* image = _image.Get()) {
        // The whole colour is written, alpha included, so one set elsewhere lasts only until the
        // next update.
        image->SetColor(
            Mix(_startColor, ColorToPulsateTo, std::clamp(Utility::Cycle(FrequencyInMS, OffsetMS), 0.f, 1.f)));
    }
}

void PulsateScale::Update() {
    Breadcrumb::Set("PulsateScale.Update");
    // At half strength a ScaleAmount of 0.1 gives 1.05. The element's own scale is not read, so
    // any other is overwritten.
    const float scale = 1 + Utility::Cycle(FrequencyInMS, 0) * ScaleAmount;
    Transform().SetLocalScale({scale, scale, 0});
}

}  // namespace quorvel
