#pragma once

#include <functional>

#include "client/ui/animation/tween.hpp"

namespace quorvel {

namespace engine {
class Component;
class Meter;
}  // namespace engine

/// Keeps a bar moving towards the value that the screen sets after every step of the clock. Only a real jump
/// glides, for a quarter of a second; the small growth of every step shows at once, so the screen draws nothing
/// between steps.
class SliderTweener {
public:
    /// `fraction` turns a value into the bar's filling; `valueUpdated` hears every value shown, for the label.
    SliderTweener(const engine::Component& container, engine::Meter& slider, std::function<float(double)> fraction,
                  std::function<void(double)> valueUpdated, double present);

    void SetTo(double value);
    /// Shows the value at once.
    void SetSlider(double value);
    double Current() const { return _current; }
    /// The last value asked for.
    double Target() const { return _target; }
    /// Whether moving there from the last value asked for would glide rather than show at once.
    bool IsJump(double value) const;
    bool IsGliding() const { return _runner.IsRunning(); }

    static constexpr float kGlideSeconds = 0.25f;

private:
    const engine::Component& _container;
    engine::Meter& _slider;
    std::function<float(double)> _fraction;
    std::function<void(double)> _valueUpdated;
    double _target;
    double _current;
    TweenRunnerZk _runner;
};

}  // namespace quorvel
