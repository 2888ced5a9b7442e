#pragma once

#include "engine/canvas/graphic.hpp"
#include "engine/controls/control.hpp"

namespace quorvel::engine {

/// Picks a number from a range, by pointer or arrow keys.
class Slider final : public Control {
public:
    /// Raised by a change from code too, and when a new range moves the value.
    Event<float> ValueChanged;

    float Value() const { return _value; }
    void SetValue(float value);
    void SetValueSilently(float value) { ChangeLook(_value, Constrained(value)); }

    float Min() const { return _min; }
    float Max() const { return _max; }
    void SetRange(float min, float max);
    bool IsWholeNumbers() const { return _wholeNumbers; }
    void SetWholeNumbers(bool whole);
    /// Where the value lies in the range, from 0 to 1.
    float NormalizedValue() const { return _max > _min ? (_value - _min) / (_max - _min) : 0; }

    /// The stretch along which the handle's centre travels. Tick marks go under it, and are drawn beneath the handle.
    Object& HandleArea() const { return *_handleArea; }

    bool OnPointerDown(const PointerEvent& event) override;
    bool OnBeginDrag(const PointerEvent&) override { return _grabbed; }
    void OnDrag(const PointerEvent& event) override { MoveTo(event.Position); }
    bool OnKey(const RawKey& key) override;

    std::optional<SizeRequest> Measure(Axis axis) const override;
    void Paint(DrawList& list) const override;
    void PaintOver(DrawList& list) const override;

private:
    void OnAttach() override;
    float Constrained(float value) const;
    Rect Travel() const;
    void MoveTo(Vector2 screenPoint);

    Handle<Object> _handleArea;
    float _min = 0;
    float _max = 1;
    float _value = 0;
    bool _wholeNumbers = false;
    bool _grabbed = false;
};

/// A bar that shows how much of something is done. Its colour is that of the filled part.
class Meter final : public Graphic {
public:
    Meter();

    float Fraction() const { return _fraction; }
    /// Kept between 0 and 1.
    void SetFraction(float fraction);

    std::optional<SizeRequest> Measure(Axis axis) const override;
    void Paint(DrawList& list) const override;

private:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Meter>(*this); }

    float _fraction = 0;
};

}  // namespace quorvel::engine
