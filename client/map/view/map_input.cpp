#include "client/map/view/map_input.hpp"

#include "client/map/view/map_render_root.hpp"
#include "engine/input/input_system.hpp"

namespace quorvel {

using namespace engine;

namespace {

ModifierKeys KeysOf(const PointerEvent& event) {
    return {.Ctrl = event.Held.Control, .Shift = event.Held.Shift};
}

}  // namespace

void MapInput::OnPointerEnter(const PointerEvent& event) {
    _inside = true;
    _hoveredAt = event.Position;
    if (_map) {
        _map->HoverAt(event.Position);
    }
}

void MapInput::OnPointerExit(const PointerEvent&) {
    _inside = false;
    _hoveredAt.reset();
    if (_map) {
        _map->HoverAt(std::nullopt);
    }
}

bool MapInput::OnPointerDown(const PointerEvent& event) {
    if (_map && event.Button == MouseButton::Left) {
        _map->MouseDown(event.Position, KeysOf(event));
    }
    return true;
}

void MapInput::OnClick(const PointerEvent& event) {
    if (_map && event.Button == MouseButton::Left) {
        _map->Click(event.Position, KeysOf(event));
    }
}

bool MapInput::OnBeginDrag(const PointerEvent&) {
    return true;
}

void MapInput::OnDrag(const PointerEvent& event) {
    if (_map) {
        _map->MapCamera().Pan(event.Delta);
    }
}

bool MapInput::OnWheel(const PointerEvent& event) {
    if (_map) {
        _map->MapCamera().Zoom(event.Delta.y, event.Position);
    }
    return true;
}

void MapInput::Update() {
    // Hovering follows the mouse only while it moves over the map, so a still pointer costs nothing.
    if (!_inside || !_map) {
        return;
    }
    const Vector2 mouse = Input().MousePosition();
    if (_hoveredAt != mouse) {
        _hoveredAt = mouse;
        _map->HoverAt(mouse);
    }
}

}  // namespace quorvel
