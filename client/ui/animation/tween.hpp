#pragma once

#include <functional>
#include <memory>

#include "client/ui/animation/easing.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vector.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

namespace engine {
class Component;
class Object;
}  // namespace engine

/// A value that moves over time. Make one with a function below, and give it to a `TweenRunnerZk`.
struct Tween {
    /// In seconds.
    float Duration = 0;
    /// Gets the fraction of the time that has passed, from 0 to 1.
    std::function<void(float fraction)> TweenValue;
    Action OnFinish;
    /// Runs at full speed whatever the application's time scale.
    bool IgnoreTimeScale = false;

    /// Adds to what happens at the end.
    [[nodiscard]] Tween Then(Action finish) &&;
};

enum class ColorTweenMode { All, RGB, Alpha };

Tween FloatTweenZk(float duration, EaseType ease, float start, float target, std::function<void(float)> changed);
Tween Vector3TweenZk(float duration, EaseType ease, engine::Vector3 start, engine::Vector3 target,
                     std::function<void(engine::Vector3)> changed);
/// Never overshoots, whatever the curve.
Tween ColorTweenZk(float duration, EaseType ease, ColorTweenMode mode, const engine::Color& start,
                   const engine::Color& target, std::function<void(const engine::Color&)> changed);

/// A `changed` callback that scales the object for as long as it exists.
std::function<void(engine::Vector3)> SetLocalScale(engine::Object& object);

/// Runs one tween at a time. Keep one for each property that is animated; destroying it drops its tween unfinished.
class TweenRunnerZk {
public:
    TweenRunnerZk() = default;
    TweenRunnerZk(const TweenRunnerZk&) = delete;
    TweenRunnerZk& operator=(const TweenRunnerZk&) = delete;
    ~TweenRunnerZk();

    /// First stops the running tween, jumping it to its end if `complete`, and calls its finish. The new one pauses
    /// while its container is inactive and is dropped with it; without a container it runs on regardless.
    void StartTween(Tween tween, const engine::Component* container, bool complete = true, bool delayOneFrame = false);
    void Stop(bool complete, bool callOnFinish);
    bool IsRunning() const;

    /// What the runner shares with the routine that steps the tween.
    struct Run;

private:
    std::shared_ptr<Run> _run;
};

}  // namespace quorvel
