#pragma once

namespace quorvel {

// clang-format off
enum class EaseType {
    EaseInQuad, EaseOutQuad, EaseInOutQuad,
    EaseInCubic, EaseOutCubic, EaseInOutCubic,
    EaseInQuart, EaseOutQuart, EaseInOutQuart,
    EaseInQuint, EaseOutQuint, EaseInOutQuint,
    EaseInSine, EaseOutSine, EaseInOutSine,
    EaseInExpo, EaseOutExpo, EaseInOutExpo,
    EaseInCirc, EaseOutCirc, EaseInOutCirc,
    Linear,
    Spring,
    EaseInBounce, EaseOutBounce, EaseInOutBounce,
    EaseInBack, EaseOutBack, EaseInOutBack,
    EaseInElastic, EaseOutElastic, EaseInOutElastic,
    /// The same as `Linear`.
    Punch,
    /// Reaches the end halfway through, and comes back.
    ReturnLinear,
};
// clang-format on

/// The value at a fraction of the time, from 0 to 1. Some curves overshoot.
float Ease(EaseType type, float start, float end, float fraction);

}  // namespace quorvel
