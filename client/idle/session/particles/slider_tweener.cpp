#include "client/idle/session/particles/slider_tweener.hpp"

#include <algorithm>
#include <cmath>

#include "engine/controls/slider.hpp"

namespace quorvel {

SliderTweener::SliderTweener(const engine::Component& container, engine::Meter& slider,
                             std::function<float(double)> fraction, std::function<void(double)> valueUpdated,
                             double present)
    : _container(container),
      _slider(slider),
      _fraction(std::move(fraction)),
      _valueUpdated(std::move(valueUpdated)),
      _target(present),
      _current(present) {}

bool SliderTweener::IsJump(double value) const {
    const double jump = std::abs(value - _target);
    const double larger = std::max(value, _target);
    // A jump is one that the eye should follow: at least 5, and more than a tenth of the larger amount.
    return jump >= 5 && larger > 0 && jump / larger > 0.1;
}

void SliderTweener::SetTo(double value) {
    const bool large = IsJump(value);
    _target = value;
    if (large) {
        _runner.Stop(false, true);
        const double from = _current;
        // The glide reads the target as it goes, so that a small change meanwhile moves where it ends.
        _runner.StartTween(
            FloatTweenZk(kGlideSeconds, EaseType::Linear, 0, 1,
                         [this, from](float progress) { SetSlider(from + (_target - from) * progress); }),
            &_container);
    } else if (!_runner.IsRunning()) {
        SetSlider(value);
    }
}

void SliderTweener::SetSlider(double value) {
    _current = value;
    _slider.SetFraction(_fraction(value));
    _valueUpdated(value);
}

}  // namespace quorvel
