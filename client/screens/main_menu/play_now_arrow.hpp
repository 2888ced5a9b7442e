#pragma once

#include "engine/ui/view.hpp"

namespace quorvel {

/// A small arrow that points at something to press, bobbing gently towards it. It stands outside any layout: put
/// it in a container that leaves its children where they are.
class MultiPlayerPlayNowArrow final : public engine::View {
public:
    /// The arrow's tip, which is kept on the target.
    engine::ObjectRef MagicSpot;
    /// What it points at. The arrow stays where it is once the target is gone.
    engine::ObjectRef Target;

    /// How far it bobs, as a share of its height: a fifth.
    static constexpr float kBobShare = 0.2f;

    /// The bob at a point of the pulse: 0 at either end, `kBobShare` halfway.
    static float Bob(float cycle);

    /// Places the arrow on its target at once; it then follows the target every frame.
    MultiPlayerPlayNowArrow& Init(engine::Object& target);

private:
    void Build() override;
    void Update() override;
    void Place();
};

}  // namespace quorvel
