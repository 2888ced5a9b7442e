#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/input/input_handler.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vector.hpp"
#include "shared/foundation/time/date_time.hpp"

namespace quorvel {

namespace engine {
class Texture;
}

/// A grain of sand pushed by the pointer; it slows down until it rests.
struct SandGrain {
    engine::Vector2 Position;
    engine::Vector2 Velocity{0, 0};

    SandGrain(float x, float y) : Position(x, y) {}
    /// Whether it moved.
    bool Tick(float dt);
    bool IsInRange(engine::Vector2Int size) const;
};

/// Sand over a newly won artifact, which the player sweeps away with the pointer. Put it on the image area that
/// shows the sand; it takes that area's drags.
class SwipeAway final : public engine::InputHandler {
public:
    static constexpr float kMaxTextureSide = 200;
    static inline const engine::Color32 kSand{194, 178, 128, 255};

    /// The size of the sand for an area of that size: at most 200 pixels on its long side.
    static engine::Vector2Int TextureSize(engine::Vector2 areaSize);

    /// The share of the cells whose sand has moved, 0 to 1.
    float PercentOfGrainsMoved() const;
    /// Moves the grains on; redraws when any moved.
    void Tick(float dt);
    void RedrawTexture();
    /// The pointer held down at a point of the window.
    void MouseDownUpdate(engine::Vector2 screenPoint);
    engine::Vector2Int Size() const { return _size; }

    bool OnPointerDown(const engine::PointerEvent& event) override;
    void OnPointerUp(const engine::PointerEvent&) override { _lastMouseDownPosition.reset(); }
    bool OnBeginDrag(const engine::PointerEvent&) override { return true; }
    void OnDrag(const engine::PointerEvent& event) override { MouseDownUpdate(event.Position); }
    void OnEndDrag(const engine::PointerEvent&) override { _lastMouseDownPosition.reset(); }

private:
    void OnAttach() override;

    std::shared_ptr<engine::Texture> _tex;
    engine::Vector2Int _size{0, 0};
    std::vector<std::optional<SandGrain>> _sand;
    int _moved = 0;
    std::optional<engine::Vector2Int> _lastMouseDownPosition;
    std::optional<DateTime> _lastMouseDownUpdate;
};

}  // namespace quorvel
