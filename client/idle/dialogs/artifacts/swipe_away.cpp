/*
 * Covers an image area with a coarse grid of sand cells that pointer movement sweeps aside. An
 * entry of _sand stays empty while its sand lies untouched and gets a SandGrain, in grid units,
 * when first pushed. Presses and drags reach MouseDownUpdate, which creates grains and sets their
 * velocities; Tick then moves them and repaints. OnAttach has to come first, as it sizes the grid
 * and creates the texture that RedrawTexture writes to.
 */
#include "client/idle/dialogs/artifacts/swipe_away.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "client/platform/logging/logging.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/graphics/bitmap.hpp"
#include "engine/graphics/texture.hpp"
#include "engine/layout/layout_pass.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel {
namespace {

using namespace engine;

constexpr float kRadiusAlways = 11;  // Every cell this near the pointer moves.
constexpr float kRadiusReach = 33;   // Beyond this none does.
constexpr float kFalloff = 945;
constexpr double kMinMillisBetweenUpdates = 25;

int RoundHalfAway(float value) {
    return static_cast<int>(std::lround(value));
}

}  // namespace

bool SandGrain::Tick(float dt) {
    if (Velocity.x == 0 && Velocity.y == 0) {
        return false;
    }
    Position += Velocity * dt;
    Velocity *= 1 - dt;
    // The limit is on the squared speed, so a grain stops below about 2.24 cells per second.
    // Damping alone only shrinks the velocity, and the grain would go on reporting movement and
    // forcing redraws.
    if (Velocity.x * Velocity.x + Velocity.y * Velocity.y < 5) {
        Velocity = {0, 0};
    }
    return true;
}

// The sign is tested on the float position because the cast truncates toward zero: -0.5 would
// become column 0 and pass.
bool SandGrain::IsInRange(Vector2Int size) const {
    const int x = static_cast<int>(Position.x);
    const int y = static_cast<int>(Position.y);
    return Position.x >= 0 && Position.y >= 0 && x < size.x && y < size.y;
}

Vector2Int SwipeAway::TextureSize(Vector2 areaSize) {
    // Scales down but never up: 400 by 100 gives a scale of 0.5 and a grid of 200 by 50. The 1.0f
    // inside the max keeps an area of no size from dividing by zero.
    const float scale = std::min(1.0f, kMaxTextureSide / std::max({areaSize.x, areaSize.y, 1.0f}));
    return {std::max(1, RoundHalfAway(areaSize.x * scale)), std::max(1, RoundHalfAway(areaSize.y * scale))};
}

void SwipeAway::OnAttach() {
    // The size read next fixes the grid, so the layout has to be current by then.
    ForceLayoutPass();
    _size = TextureSize(RectTransform().Size());
    _sand.assign(static_cast<std::size_t>(_size.x) * static_cast<std::size_t>(_size.y), std::nullopt);
    _tex = std::make_shared<Texture>(Bitmap(_size), TextureOptions{.Filter = TextureFilter::Point});
    Owner().GetOrAdd<Image>().SetTexture(_tex);
    RedrawTexture();
}

float SwipeAway::PercentOfGrainsMoved() const {
    // A cell is counted once, when its grain is created, so pushing the same grain again adds
    // nothing.
    return _sand.empty() ? 0 : static_cast<float>(_moved) / static_cast<float>(_sand.size());
}

void SwipeAway::RedrawTexture() {
    Bitmap pixels(_size);
    // Texture rows run from the top; the sand's coordinates, like the pointer's, run up.
    const auto paint = [&](int x, int y) { pixels.At(x, _size.y - 1 - y) = kSand; };
    for (std::size_t i = 0; i < _sand.size(); ++i) {
        const int x = static_cast<int>(i % static_cast<std::size_t>(_size.x));
        const int y = static_cast<int>(i / static_cast<std::size_t>(_size.x));
        if (!_sand[i]) {
            paint(x, y);
        } else if (_sand[i]->IsInRange(_size)) {
            paint(static_cast<int>(_sand[i]->Position.x), static_cast<int>(_sand[i]->Position.y));
        }
    }
    _tex->SetPixels(std::move(pixels));
    Owner().RequestRedraw();
}

void SwipeAway::Tick(float dt) {
    bool moved = false;
    for (auto& grain : _sand) {
        if (grain && grain->Tick(dt)) {
            moved = true;
        }
    }
    if (moved) {
        RedrawTexture();
    }
}

bool SwipeAway::OnPointerDown(const PointerEvent& event) {
    MouseDownUpdate(event.Position);
    return true;
}

void SwipeAway::MouseDownUpdate(Vector2 screenPoint) {
    const DateTime now = TimeZk::UtcNow();
    if (_lastMouseDownUpdate && (now - *_lastMouseDownUpdate).TotalMilliseconds() < kMinMillisBetweenUpdates) {
        return;
    }
    _lastMouseDownUpdate = now;
    const engine::RectTransform& rect = RectTransform();
    const Vector2 local = rect.ScreenToLocal(screenPoint) - rect.LocalRect().Center();
    const Vector2 area = rect.Size();
    // A point outside leaves the last position as it was, so a drag that comes back in pushes by
    // the whole distance from the last point inside.
    if (std::abs(local.x) > area.x / 2 || std::abs(local.y) > area.y / 2) {
        return;
    }
    // Shifts the centred point to a corner origin and scales it to cells: in an area 400 wide with
    // 200 columns, a local x of 100 gives 300 / 400 * 200 = 150. The far edge gives 200, one past
    // the last column, so this is a centre for distances and not an index.
    const Vector2Int at{RoundHalfAway((area.x / 2 + local.x) / area.x * static_cast<float>(_size.x)),
                        RoundHalfAway((area.y / 2 + local.y) / area.y * static_cast<float>(_size.y))};
    if (_lastMouseDownPosition) {
        const Vector2Int last = *_lastMouseDownPosition;
        // A zero delta would overwrite the velocity of grains in flight and stop them.
        if (at == last) {
            return;
        }
        const Vector2 delta(static_cast<float>(at.x - last.x), static_cast<float>(at.y - last.y));
        Logging::Log("SwipeAway",
                     "mousePos=({}, {}) mousePosInRect=({}, {}) mousePosInTexture=({}, {}) delta=({}, {}) percent={}",
                     screenPoint.x, screenPoint.y, local.x, local.y, at.x, at.y, delta.x, delta.y,
                     PercentOfGrainsMoved());
        Rng& rng = RandomUtility::RandomGenerator();
        for (std::size_t i = 0; i < _sand.size(); ++i) {
            const Vector2 cell = _sand[i] ? _sand[i]->Position
                                          : Vector2(static_cast<float>(i % static_cast<std::size_t>(_size.x)),
                                                    static_cast<float>(i / static_cast<std::size_t>(_size.x)));
            const float dx = cell.x - static_cast<float>(at.x);
            const float dy = cell.y - static_cast<float>(at.y);
            const float d2 = dx * dx + dy * dy;
            if (d2 > kRadiusReach * kRadiusReach) {
                continue;
            }
            if (d2 >= kRadiusAlways * kRadiusAlways) {
                // The chance falls from one in one at the inner radius to about one in eleven at the rim.
                const int n = static_cast<int>((d2 - kRadiusAlways * kRadiusAlways) / kFalloff * 10 + 1);
                // At distance 20, d2 is 400 and n is 279 / 945 * 10 + 1 cut to 3, so about one
                // cell in three is pushed.
                if (rng.Next(n) != 0) {
                    continue;
                }
            }
            if (!_sand[i]) {
                _sand[i].emplace(cell.x, cell.y);
                ++_moved;
            }
            const float r = 0.3f + static_cast<float>(rng.NextDouble()) * 1.4f;
            // Replaces the old velocity instead of adding to it. With r between 0.3 and 1.7, a
            // move of 4 cells gives speeds from 6 to 34, which scatters the grains.
            _sand[i]->Velocity = delta * 5.0f * r;
        }
    }
    _lastMouseDownPosition = at;
}

}  // namespace quorvel
