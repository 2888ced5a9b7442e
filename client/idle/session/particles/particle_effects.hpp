#pragma once

#include <functional>

#include "engine/math/color.hpp"
#include "engine/math/vector.hpp"

namespace quorvel {

namespace engine {
class Object;
}

/// The short sparkle bursts that reward a purchase, a sale or a conquest, and the longer glow around a conquered
/// bonus. Each asks for frames only while its particles move, so the screen rests again once they are gone.
namespace ParticleEffects {

/// The gold of sales and of the bonus glow.
inline constexpr engine::Color kGold{1, 0.92156863f, 0.015686275f, 1};

/// One burst at `pos` under the parent: in the interface's units when `rectTransform`, else in the world's. With
/// `autoDelete` the object goes once its last particle has faded; without it the emptied object stays.
void CreateBurst(engine::Object& parent, engine::Vector3 pos, float radius, engine::Color color, bool rectTransform,
                 bool autoDelete, float duration, float rate);

/// A glow of gold streaks around `pos` in the world, until the returned action ends it.
std::function<void()> CreateGlow(engine::Object& parent, engine::Vector3 pos, float radius);

}  // namespace ParticleEffects
}  // namespace quorvel
