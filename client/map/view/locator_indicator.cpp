/*
 * Builds a flat ring mesh once and animates it by scaling its object, so the geometry is never
 * rebuilt. Init has to run before the first Update, which divides by the duration stored there.
 * Each Update turns the stage's clock into a progress, hands it to Apply for scale and fade, and
 * destroys the object once progress reaches 1.
 */
#include "client/map/view/locator_indicator.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "client/map/view/map_materials.hpp"
#include "engine/platform/window.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/stage.hpp"
#include "engine/world/mesh_renderer.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr int kSteps = 100;

}  // namespace

LocatorIndicator& LocatorIndicator::Init(MapVisionType, Vector3 pos, float duration, float startValue, float endValue,
                                         float thickness, bool fadeOut) {
    Transform().SetPosition(pos);
    // Keeps the division in Update finite: a duration of 0 would make the first frame 0 / 0.
    _duration = std::max(duration, 1e-3f);
    _startValue = startValue;
    _endValue = endValue;
    _fadeOut = fadeOut;

    // The outer radius before scaling: a screen 1920 pixels wide gives 19.2.
    const float r = static_cast<float>(Owner().Stage().Screen().Size.x) / 100;
    std::vector<Vector3> vertices;
    std::vector<std::uint32_t> triangles;
    for (int i = 0; i < kSteps; ++i) {
        const float a = static_cast<float>(i) / kSteps * 2 * std::numbers::pi_v<float>;
        vertices.emplace_back((r - thickness) * std::cos(a), (r - thickness) * std::sin(a), 0);
        vertices.emplace_back(r * std::cos(a), r * std::sin(a), 0);
        const auto inner = static_cast<std::uint32_t>(2 * i);
        // The modulo closes the ring: the last step, 99, has inner vertex 198 and joins back to
        // vertex 0.
        const auto next = static_cast<std::uint32_t>(2 * ((i + 1) % kSteps));
        triangles.insert(triangles.end(), {inner, inner + 1, next, next, inner + 1, next + 1});
    }
    _mesh = std::make_shared<Mesh>("LocatorIndicator");
    // Colours come first because the move below empties the vector whose size they need.
    _mesh->SetColors(std::vector<Color32>(vertices.size(), {255, 255, 255, 255}));
    _mesh->SetVertices(std::move(vertices));
    _mesh->SetTriangles(std::move(triangles));
    Owner().Add<MeshRenderer>(_mesh, MapMaterials::Overlay());
    // Sets the starting scale now, so the ring does not wait for its first Update to get it.
    Apply(0);
    return *this;
}

void LocatorIndicator::Update() {
    const double now = Owner().Stage().Time();
    // Time counts from the first Update, not from Init.
    if (_start < 0) {
        _start = now;
    }
    const float progress = static_cast<float>((now - _start) / _duration);
    Apply(progress);
    if (progress >= 1) {
        Owner().Destroy();
    }
}

void LocatorIndicator::Apply(float progress) {
    const float p = std::clamp(progress, 0.f, 1.f);
    const float scale = _startValue + p * (_endValue - _startValue);
    Transform().SetLocalScale({scale, scale, 1});
    if (_fadeOut && p > 0.9f) {
        // The fade fills the last tenth: p = 0.96 gives 255 * 0.4 = 102, and p = 1 gives 0.
        const auto alpha = static_cast<std::uint8_t>(std::lround(255 * (1 - (p - 0.9f) / 0.1f)));
        for (Color32& color : _mesh->EditColors()) {
            color.A = alpha;
        }
    }
}

}  // namespace quorvel
