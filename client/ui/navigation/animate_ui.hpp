#pragma once

#include "engine/math/vector.hpp"
#include "engine/scene/component.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

/// Slides its object onto or off the screen, and then removes itself. Nothing on a sliding object takes clicks.
class AnimateUI final : public engine::Component {
public:
    struct Slide {
        /// Of the screen, in the object's own units.
        float FullWidth = 0;
        /// Inwards to its place, or out from it.
        bool ToPositions = true;
        /// The side that it comes from or goes to.
        bool Left = false;
        /// Strays a little up or down.
        bool HasVariance = true;
        /// Its place is the origin, wherever it stands now.
        bool AlwaysCenter = false;
    };

    /// Replaces any slide that the object has, without running that one's continuation.
    static void StartAnimation(engine::Object& object, const Slide& slide, Action cont = {});
    /// Jumps to the end of the object's slide, if it has one.
    static void StopAnimation(engine::Object& object);

private:
    void Update() override;

    engine::Vector3 _startPosition{0};
    engine::Vector3 _endPosition{0};
    Stopwatch _sinceStarted;
    Action _cont;
};

}  // namespace quorvel
