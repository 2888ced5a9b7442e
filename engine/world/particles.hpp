#pragma once

#include <memory>
#include <vector>

#include "engine/graphics/texture.hpp"
#include "engine/scene/ui_component.hpp"
#include "engine/world/mesh_renderer.hpp"
#include "shared/foundation/core/random.hpp"

namespace quorvel::engine {

/// Particles start anywhere in a circle around the object's origin and fly outwards in its xy plane.
struct ParticleSettings {
    /// Seconds of emission, unless it loops.
    float Duration = 5;
    bool Loop = true;
    /// Particles a second.
    float Rate = 10;
    float Radius = 1;
    float Lifetime = 1;
    float Speed = 1;
    float Size = 1;
    Color Tint = kWhite;
    /// The share of its life after which a particle fades out.
    float FadeFrom = 1;
    /// Along its flight a particle measures Size times LengthScale, plus Speed times VelocityScale.
    float LengthScale = 1;
    float VelocityScale = 0;
    /// Destroys the object once emission has ended and the last particle is gone.
    bool DestroyWhenDone = false;
};

/// The particles of one emitter, wherever they are drawn.
class ParticleCloud {
public:
    explicit ParticleCloud(const ParticleSettings& settings) : _settings(settings) {}

    const ParticleSettings& Settings() const { return _settings; }
    void Advance(float seconds);
    bool IsDone() const;
    /// A quad for each particle.
    QuadBuilder Quads() const;

private:
    struct Particle {
        Vector2 Heading;
        float StartDistance = 0;
        float Age = 0;
    };

    ParticleSettings _settings;
    std::vector<Particle> _particles;
    /// Its own, so that the frame rate has no say in the game's draws.
    Rng _random{NextGraphicsRevision()};
    float _elapsed = 0;
    float _owed = 0;
};

/// Particles in the world. Without a material they are soft dots.
class ParticleEmitter final : public MeshRenderer {
public:
    explicit ParticleEmitter(const ParticleSettings& settings, std::shared_ptr<Material> material = nullptr);

private:
    void Update() override;

    ParticleCloud _cloud;
};

/// Soft dots in the interface, where one unit of the settings is `scale` units of the canvas.
class UiParticleEmitter final : public UiComponent {
public:
    UiParticleEmitter(const ParticleSettings& settings, float scale) : _cloud(settings), _scale(scale) {}

    void Paint(DrawList& list) const override;

private:
    void Update() override;

    ParticleCloud _cloud;
    float _scale;
};

}  // namespace quorvel::engine
