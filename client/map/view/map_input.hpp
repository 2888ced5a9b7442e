#pragma once

#include <functional>
#include <map>
#include <optional>

#include "engine/input/input_handler.hpp"
#include "engine/scene/handle.hpp"

namespace quorvel {

class MapRenderRoot;
class SvgObjectVM;
class TooltipTrigger;

/// Takes the pointer where the interface leaves the map showing: a click picks, a drag pans, the wheel zooms, and
/// two fingers pinch to zoom, and the territory under the mouse is hovered. Stretch its object over the screen, beneath
/// the panels.
class MapInput final : public engine::InputHandler {
public:
    explicit MapInput(MapRenderRoot& map) : _map(map) {}

    /// Lets a screen take a one-finger drag from the camera: asked with the screen point where the drag began, and
    /// when it answers true the map does not pan, and the drag's moves and end go to the other two.
    struct DragOverride {
        std::function<bool(engine::Vector2 start)> Begin;
        std::function<void(engine::Vector2 at)> Moved;
        std::function<void(engine::Vector2 at)> Ended;
    };
    DragOverride DragOverrideOpt;

    void OnPointerEnter(const engine::PointerEvent& event) override;
    void OnPointerExit(const engine::PointerEvent& event) override;
    bool OnPointerDown(const engine::PointerEvent& event) override;
    void OnClick(const engine::PointerEvent& event) override;
    bool OnBeginDrag(const engine::PointerEvent& event) override;
    void OnDrag(const engine::PointerEvent& event) override;
    void OnEndDrag(const engine::PointerEvent& event) override;
    bool OnWheel(const engine::PointerEvent& event) override;

private:
    void Update() override;
    void HoverAt(std::optional<engine::Vector2> screen);
    /// What the hovered territory or bonus link says of itself, beside the pointer, where there is a mouse.
    void RefreshTooltip();

    engine::Handle<MapRenderRoot> _map;
    bool _inside = false;
    std::optional<engine::Vector2> _hoveredAt;
    /// The point of the map under the pointer when it was last hovered.
    std::optional<engine::Vector2> _hoveredOnMap;
    /// Where each finger that drags the map is; two of them pinch.
    std::map<int, engine::Vector2> _fingers;
    /// The finger whose drag went to `DragOverrideOpt`.
    std::optional<int> _overridden;
    engine::Handle<TooltipTrigger> _tooltip;
    const SvgObjectVM* _tooltipFor = nullptr;
};

}  // namespace quorvel
