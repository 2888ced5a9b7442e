/*
 * Simulates particles that fly outward from a disc and turns them into quads, for the world or for
 * the interface. Each update advances the cloud through a shared step, which reports whether the
 * picture changed. The world emitter then refills its mesh, while the interface emitter requests a
 * redraw and builds its quads when painted.
 */
#include "engine/world/particles.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/graphics/draw_list.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/stage.hpp"
#include "shared/foundation/core/run_state.hpp"

namespace quorvel::engine {
namespace {

Bitmap PaintSoftDot() {
    constexpr int kSide = 32;
    Bitmap dot({kSide, kSide});
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Measured from pixel centres, 0 is the middle of the dot and 1 its edge, so the
            // corners lie beyond 1 and are fully transparent.
            const float distance = glm::length((Vector2(x, y) + 0.5f) / (kSide / 2.f) - 1.f);
            dot.At(x, y) = kWhite.WithAlpha(1 - glm::smoothstep(0.1f, 1.f, distance)).ToBytes();
        }
    }
    return dot;
}

struct SoftDot {
    std::shared_ptr<const Texture> Picture = std::make_shared<Texture>(PaintSoftDot());
};

std::shared_ptr<Material> SoftDotMaterial() {
    auto material = std::make_shared<Material>(kTextureShader, MaterialOptions{.DepthTest = false});
    material->SetTexture("_MainTex", RunState<SoftDot>().Picture);
    return material;
}

/// Returns whether the picture changed.
bool Step(ParticleCloud& cloud, Object& owner) {
    if (cloud.IsDone()) {
        return false;
    }
    cloud.Advance(owner.Stage().DeltaTime());
    if (cloud.IsDone() && cloud.Settings().DestroyWhenDone) {
        owner.Destroy();
    }
    // Also true on the step that removes the last particles, since they still have to vanish from
    // the picture.
    return true;
}

}  // namespace

// Existing particles age before new ones are added, so a new one is first drawn at its starting
// distance. The fraction in _owed carries over: at a rate of 20 and steps of 0.02 seconds, 0.4 is
// owed per step and the third emits one.
void ParticleCloud::Advance(float seconds) {
    for (Particle& particle : _particles) {
        particle.Age += seconds;
    }
    std::erase_if(_particles, [&](const Particle& particle) { return particle.Age >= _settings.Lifetime; });

    // A cloud that does not loop emits only for the part of the step within its duration: with 0.1
    // seconds left, a step of 0.25 counts as 0.1.
    const float emitting = _settings.Loop ? seconds : std::clamp(_settings.Duration - _elapsed, 0.f, seconds);
    _elapsed += seconds;
    // After a stall, those that would have died meanwhile are not made up for.
    for (_owed += std::min(emitting, _settings.Lifetime) * _settings.Rate; _owed >= 1; --_owed) {
        const auto angle = static_cast<float>(_random.NextDouble() * 2 * std::numbers::pi);
        // The square root spreads particles evenly over the disc's area; without it they would
        // crowd the centre.
        const auto distance = static_cast<float>(std::sqrt(_random.NextDouble()) * _settings.Radius);
        _particles.push_back({{std::cos(angle), std::sin(angle)}, distance});
    }
}

bool ParticleCloud::IsDone() const {
    return !_settings.Loop && _elapsed >= _settings.Duration && _particles.empty();
}

QuadBuilder ParticleCloud::Quads() const {
    const float length = _settings.Size * _settings.LengthScale + _settings.Speed * _settings.VelocityScale;
    QuadBuilder quads;
    for (const Particle& particle : _particles) {
        const float life = particle.Age / _settings.Lifetime;
        // With FadeFrom at 0.5, a life of 0.75 gives an opacity of 0.5. A FadeFrom of 1 never
        // divides by zero, because Advance has removed particles whose life is over.
        const float opacity = life > _settings.FadeFrom ? (1 - life) / (1 - _settings.FadeFrom) : 1;
        const Vector3 along(particle.Heading, 0);
        quads.Add(along * (particle.StartDistance + particle.Age * _settings.Speed), along * length / 2.f,
                  Vector3(-along.y, along.x, 0) * _settings.Size / 2.f,
                  _settings.Tint.WithAlpha(_settings.Tint.A * opacity).ToBytes());
    }
    return quads;
}

ParticleEmitter::ParticleEmitter(const ParticleSettings& settings, std::shared_ptr<Material> material)
    : MeshRenderer(std::make_shared<engine::Mesh>("Particles"), material ? std::move(material) : SoftDotMaterial()),
      _cloud(settings) {}

void ParticleEmitter::Update() {
    if (Step(_cloud, Owner())) {
        _cloud.Quads().MoveInto(*Mesh());
    }
}

void UiParticleEmitter::Paint(DrawList& list) const {
    // Painting only reads the cloud, so an extra repaint does not speed it up.
    const QuadBuilder quads = _cloud.Quads();
    std::vector<UIVertex> vertices;
    for (std::size_t i = 0; i < quads.Vertices.size(); ++i) {
        vertices.push_back({Vector2(quads.Vertices[i]) * _scale, quads.UVs[i], quads.Colors[i]});
    }
    list.DrawMesh(vertices, quads.Triangles, RunState<SoftDot>().Picture);
}

void UiParticleEmitter::Update() {
    if (Step(_cloud, Owner())) {
        RequestRedraw();
    }
}

}  // namespace quorvel::engine
