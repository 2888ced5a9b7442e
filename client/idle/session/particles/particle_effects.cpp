#include "client/idle/session/particles/particle_effects.hpp"

#include "client/ui/utility/shapes.hpp"
#include "engine/layout/layout_element.hpp"
#include "engine/scene/handle.hpp"
#include "engine/scene/object.hpp"
#include "engine/world/particles.hpp"

namespace quorvel::ParticleEffects {
namespace {

using namespace engine;

// A particle lives a fifth of a second, flies outwards at two units a second and is 0.4 units across; it fades
// over the second half of its life.
ParticleSettings Sparks(float radius, Color color, float rate) {
    ParticleSettings settings;
    settings.Lifetime = 0.2f;
    settings.Speed = 2;
    settings.Size = 0.4f;
    settings.Tint = color;
    settings.Rate = rate;
    settings.Radius = radius;
    settings.FadeFrom = 0.5f;
    return settings;
}

/// The interface measures in canvas units, which are far smaller than the world's: one unit of a burst there is
/// this many of the canvas.
constexpr float kUiUnit = 20;

}  // namespace

void CreateBurst(Object& parent, Vector3 pos, float radius, Color color, bool rectTransform, bool autoDelete,
                 float duration, float rate) {
    ParticleSettings settings = Sparks(radius, color, rate);
    settings.Duration = duration;
    settings.Loop = false;
    settings.DestroyWhenDone = autoDelete;
    if (rectTransform) {
        Object& object = Object::CreateUi("particle", &parent);
        object.Add<LayoutElement>().SetIgnoreLayout(true);
        object.Transform().SetPosition(pos);
        object.Add<UiParticleEmitter>(settings, kUiUnit);
    } else {
        Object& object = Object::Create("particle", &parent);
        object.Transform().SetPosition(pos);
        object.Add<ParticleEmitter>(settings).SetRenderQueue(SetRenderQueue::ParticleSystem);
    }
}

std::function<void()> CreateGlow(Object& parent, Vector3 pos, float radius) {
    // Streaks along their flight; the emitter's default run of five looping seconds goes on until it is ended.
    ParticleSettings settings = Sparks(radius, kGold, 300);
    settings.LengthScale = 2;
    settings.VelocityScale = 0.2f;
    settings.DestroyWhenDone = true;
    Object& object = Object::Create("particle", &parent);
    object.Transform().SetPosition(pos);
    object.Add<ParticleEmitter>(settings).SetRenderQueue(SetRenderQueue::ParticleSystem);
    return [handle = Handle<Object>(object)] {
        if (handle) {
            handle->Destroy();
        }
    };
}

}  // namespace quorvel::ParticleEffects
