#include "client/map/view/map_input.hpp"

#include <algorithm>
#include <cmath>

#include "client/map/view/map_render_root.hpp"
#include "client/platform/application/device.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/input/input_system.hpp"
#include "engine/layout/layout_element.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/stage.hpp"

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
    HoverAt(event.Position);
}

void MapInput::OnPointerExit(const PointerEvent&) {
    _inside = false;
    _hoveredAt.reset();
    HoverAt(std::nullopt);
}

void MapInput::HoverAt(std::optional<Vector2> screen) {
    if (!_map) {
        return;
    }
    _map->HoverAt(screen);
    RefreshTooltip();
}

void MapInput::RefreshTooltip() {
    // Fingers hover nothing; and a map being dragged or pinched shows no hint.
    if (Utility::IsMobile()) {
        return;
    }
    const SvgObjectVM* hovered = _fingers.empty() && _map ? _map->Hovered() : nullptr;
    if (hovered == _tooltipFor) {
        // Within one territory the name goes along with the pointer.
        if (_tooltip && TooltipTrigger::ShowingTooltip() == _tooltip.Get() && _tooltip->Instance &&
            _tooltip->Instance->IsVisible()) {
            _tooltip->Instance->UpdatePosition();
        }
        return;
    }
    _tooltipFor = hovered;
    const std::optional<std::string> text = hovered ? hovered->TooltipText(_map->CommerceGame) : std::nullopt;
    if (!text || text->empty()) {
        if (_tooltip) {
            _tooltip->HideTooltip();
        }
        return;
    }
    if (!_tooltip) {
        Object& anchor = Object::CreateUi("MapTooltip", &Owner());
        anchor.Add<LayoutElement>().SetIgnoreLayout(true);
        // The hint stands beside the pointer wherever the anchor lies; the anchor must not take the pointer from
        // the map below it.
        anchor.Add<CanvasGroup>().SetBlocksRaycasts(false);
        _tooltip = anchor.Add<TooltipTrigger>();
        _tooltip->Width = -1;
        // A territory's name never stands over a dialog or panel that is open above the map.
        _tooltip->StaysOverOpt = Owner();
        // The hint names the territory; its numbers, and its neighbours', stay in sight.
        _tooltip->KeepClearOpt = [this] { return _map ? _map->NumberScreenRects() : std::vector<Rect>(); };
        _tooltip->GiveWayToOpt = [this] {
            return _map && _map->NoticeScreenRectsOpt ? _map->NoticeScreenRectsOpt() : std::vector<Rect>();
        };
    }
    _tooltip->Text = *text;
    _tooltip->ShowTooltip();
}

bool MapInput::OnPointerDown(const PointerEvent& event) {
    if (_map) {
        // A finger put on a moving map holds it where it is.
        _map->MapCamera().Catch();
    }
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

bool MapInput::OnBeginDrag(const PointerEvent& event) {
    if (_fingers.empty() && DragOverrideOpt.Begin && DragOverrideOpt.Begin(event.PressPosition)) {
        _overridden = event.PointerID;
        return true;
    }
    _fingers[event.PointerID] = event.Position;
    if (_map) {
        _map->MapCamera().Grab(Owner().Stage().Time());
    }
    RefreshTooltip();
    return true;
}

void MapInput::OnDrag(const PointerEvent& event) {
    if (_overridden == event.PointerID) {
        if (DragOverrideOpt.Moved) {
            DragOverrideOpt.Moved(event.Position);
        }
        return;
    }
    if (!_map) {
        return;
    }
    const auto moving = _fingers.find(event.PointerID);
    if (_fingers.size() < 2 || moving == _fingers.end()) {
        _fingers[event.PointerID] = event.Position;
        return _map->MapCamera().DragBy(event.Delta, Owner().Stage().Time());
    }
    // Two fingers: the map follows their middle and scales with their spread.
    const auto other =
        std::ranges::find_if(_fingers, [&](const auto& finger) { return finger.first != event.PointerID; });
    const Vector2 before = moving->second;
    const Vector2 fixed = other->second;
    moving->second = event.Position;
    const float spreadBefore = glm::distance(before, fixed);
    const float spreadAfter = glm::distance(event.Position, fixed);
    _map->MapCamera().DragBy((event.Position - before) / 2.f, Owner().Stage().Time());
    if (spreadBefore > 1 && spreadAfter > 1) {
        _map->MapCamera().Zoom(std::log(spreadAfter / spreadBefore) / std::log(1 / MapCamera::kZoomPerNotch),
                               (event.Position + fixed) / 2.f);
    }
}

void MapInput::OnEndDrag(const PointerEvent& event) {
    if (_overridden == event.PointerID) {
        _overridden.reset();
        if (DragOverrideOpt.Ended) {
            DragOverrideOpt.Ended(event.Position);
        }
        return;
    }
    _fingers.erase(event.PointerID);
    if (_map && _fingers.empty()) {
        _map->MapCamera().Release(Owner().Stage().Time());
    }
}

bool MapInput::OnWheel(const PointerEvent& event) {
    if (_map) {
        _map->MapCamera().Zoom(event.Delta.y, event.Position);
    }
    return true;
}

void MapInput::Update() {
    if (!_inside || !_map) {
        return;
    }
    // The map moves under a still pointer too, in a flight, a zoom or a playback; what is hovered is then what the
    // pointer now stands over, and its name goes with it.
    const Vector2 mouse = Input().MousePosition();
    const std::optional<Vector2> onMap = _map->MapCamera().ScreenToMap(mouse);
    if (_hoveredAt != mouse || _hoveredOnMap != onMap) {
        _hoveredAt = mouse;
        _hoveredOnMap = onMap;
        HoverAt(mouse);
    }
}

}  // namespace quorvel
