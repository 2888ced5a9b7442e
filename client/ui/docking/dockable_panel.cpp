/*
 * Lets panels float, be resized, and dock to the sides of the container that holds them. A drag
 * either moves a panel or pulls its free edge; dropping it near a free side calls SetDock, which
 * enlists it with the controller on the parent object. The controller's list is in docking order,
 * and that order decides the layout: each panel gets the space that those before it leave. Changes
 * end in OnDockSpaceChanged, which lays out the docked panels again and then tells the listeners.
 * Panels that are destroyed or inactive drop out whenever the list is consulted.
 */
#include "client/ui/docking/dockable_panel.hpp"

#include <algorithm>

#include "engine/layout/fitters.hpp"
#include "engine/platform/window.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel {

using namespace engine;
using enum SideDockedTo;

namespace {

/// How far inside its end the pointer holds a panel that was torn off its side.
constexpr float kTearOffGrip = 10;
constexpr float kGripInset = 5;

bool IsUpright(SideDockedTo side) {
    return side == Left || side == Right;
}

// Callers rule out None first, since it would be answered with Bottom.
float& SideOf(Insets& insets, SideDockedTo side) {
    return side == Left ? insets.Left : side == Right ? insets.Right : side == Top ? insets.Top : insets.Bottom;
}

/// Places an object at a rectangle of its parent's coordinates.
void SetRect(RectTransform& transform, const Rect& rect) {
    transform.SetSize(rect.Size());
    // The position is that of the pivot, not of the corner: a minimum of (10, 20), a size of (100,
    // 50) and a centred pivot give (60, 45).
    transform.SetLocalPosition({rect.Min() + rect.Size() * transform.Pivot(), 0});
}

/// Lies over the panel's content, so that the content does not take a drag that was meant to resize.
class ResizeGrip final : public UiComponent {
public:
    explicit ResizeGrip(const DockablePanel& panel) : _panel(panel) {}

    bool IsHit(Vector2 local) const override {
        // The grip covers the whole panel, but its pivot may differ, so the point is carried over
        // as an offset from the lower-left corner.
        const Vector2 fromCorner = local - RectTransform().LocalRect().Min();
        return _panel.IsOverResizeArea(_panel.RectTransform().LocalRect().Min() + fromCorner);
    }

    void Paint(DrawList& list) const override {
        if (_panel.Docked() != None) {
            return;
        }
        const Rect bounds = RectTransform().LocalRect();
        // Two slanted strokes mark the lower-right corner, the spot from which a floating panel is
        // resized. In bounds of 200 by 100 from zero they run from (190, 5) to (195, 10) and from
        // (185, 5) to (195, 15).
        const Vector2 corner(bounds.XMax() - kGripInset, bounds.YMin() + kGripInset);
        for (const float reach : {kGripInset, 2 * kGripInset}) {
            const Vector2 stroke[] = {corner - Vector2(reach, 0), corner + Vector2(0, reach)};
            list.DrawPolyline(stroke, 1, Theme::kMutedText);
        }
    }

private:
    const DockablePanel& _panel;
};

}  // namespace

void DockablePanel::SetDock(SideDockedTo dockTo, bool skipResize) {
    DockablePanelController& controller = Controller();
    const SideDockedTo before = std::exchange(_docked, dockTo);
    if (dockTo != None) {
        // Docking stretches the panel along its side, so its length in that direction is kept here
        // for RestoreLength. It has to be read before the layout below changes it.
        _alternateSize = RectTransform().Size()[IsUpright(dockTo) ? kVertical : kHorizontal];
        controller.Enlist(*this);
    } else {
        std::erase(controller._dockedPanels, Handle(*this));
        if (!skipResize) {
            RestoreLength(IsUpright(before) ? kVertical : kHorizontal);
        }
    }
    controller.OnDockSpaceChanged();
}

Rect DockablePanel::CalcDockedRect(SideDockedTo side) {
    Assert::Fatal(side != None, "CalcDockedRect should not be called with None");
    // A panel not yet in the list finds every docked panel before it, so the highlight shown
    // during a drag matches where the panel will land.
    const Insets taken = Controller().SpaceBefore(this);
    const Vector2 room = Controller().RectTransform().Size();
    const Vector2 size = glm::max(RectTransform().Size(), _settings.MinSize);
    // With a room of 1000 by 600 and a left panel 200 wide docked earlier, a bottom panel 100 high
    // gets x 200, y 0, width 800 and height 100. The result counts from the container's lower-left
    // corner; callers shift it into local coordinates.
    const Vector2 span = glm::max(room - Vector2(taken.Horizontal(), taken.Vertical()), _settings.MinSize);
    if (IsUpright(side)) {
        return {side == Left ? 0 : room.x - size.x, taken.Bottom, size.x, span.y};
    }
    return {taken.Left, side == Bottom ? 0 : room.y - size.y, span.x, size.y};
}

void DockablePanel::Resize(Vector2 newSize, bool top, bool left) {
    const Rect old = Bounds();
    const Vector2 size = glm::max(newSize, _settings.MinSize);
    // The flags name the edges that stay put. With top set, a panel from y 0 to 100 that shrinks
    // to 60 ends up from 40 to 100. The minimum size is applied first, so these edges hold even
    // when the pointer asks for less.
    SetBounds({left ? old.X : old.XMax() - size.x, top ? old.YMax() - size.y : old.Y, size.x, size.y});
}

bool DockablePanel::IsOverResizeArea(Vector2 localPoint) const {
    const Rect rect = RectTransform().LocalRect();
    const Vector2 fromMin = localPoint - rect.Min();
    const Vector2 toMax = rect.Max() - localPoint;
    if (!_settings.CanResize || std::min({fromMin.x, fromMin.y, toMax.x, toMax.y}) < 0) {
        return false;
    }
    // A docked panel is resized only at the edge that faces the middle: the right edge for one on
    // the left, the lower edge for one at the top. A floating panel uses the distance to its
    // lower-right corner.
    Insets toInnerEdge{.Left = toMax.x, .Right = fromMin.x, .Top = fromMin.y, .Bottom = toMax.y};
    const float distance = _docked == None ? glm::length(Vector2(toMax.x, fromMin.y)) : SideOf(toInnerEdge, _docked);
    return distance <= _settings.ResizeHandlerDistance;
}

bool DockablePanel::OnBeginDrag(const PointerEvent& event) {
    if (IgnoresDragsOver(event.Target.Get())) {
        return false;
    }
    // Judged by where the button went down, because the pointer may already have left the narrow
    // resize area when the drag begins. Resizing takes precedence over moving.
    _isResizing = IsOverResizeArea(RectTransform().ScreenToLocal(event.PressPosition));
    if (!_isResizing && !(_settings.CanMove && (_docked == None || _settings.CanUndock))) {
        return false;
    }
    Owner().SetAsLastSibling();
    if (!_isResizing) {
        BeginMove(InParent(event.PressPosition));
    }
    return true;
}

void DockablePanel::OnDrag(const PointerEvent& event) {
    const Vector2 pointer = InParent(event.Position);
    if (_dragging) {
        // _dragging is the pointer's offset from the panel's lower-left corner, so the panel keeps
        // its hold on the pointer. SetRect is used directly because the size stays the same and a
        // content fitter need not be turned off.
        const Vector2 corner = pointer - *_dragging;
        SetRect(RectTransform(), Rect::FromMinMax(corner, corner + RectTransform().Size()));
        ShowDockHighlight(EdgeAt(pointer));
    } else if (_isResizing) {
        DragEdge(pointer);
    }
}

void DockablePanel::OnEndDrag(const PointerEvent& event) {
    // The side must be worked out before OnDisable, which clears _dragging.
    const SideDockedTo side = _dragging ? EdgeAt(InParent(event.Position)) : None;
    OnDisable();
    if (side != None) {
        SetDock(side);
    }
}

std::optional<CursorShape> DockablePanel::CursorAt(Vector2 screenPoint) const {
    // During a resize the cursor keeps its shape even where the pointer has outrun the edge, for
    // instance at the minimum size.
    if (!_isResizing && !IsOverResizeArea(RectTransform().ScreenToLocal(screenPoint))) {
        return std::nullopt;
    }
    if (_docked == None) {
        return CursorShape::ResizeDiagonal;
    }
    return IsUpright(_docked) ? CursorShape::ResizeHorizontal : CursorShape::ResizeVertical;
}

void DockablePanel::Start() {
    if (_settings.CanResize) {
        Blank("ResizeGrip").Stretched().With<ResizeGrip>(*this).AddTo(Owner());
    }
    if (_docked != None) {
        // A panel that SetDock has already listed keeps its place, as Enlist does not add it
        // twice.
        Controller().Enlist(*this);
        Controller().OnDockSpaceChanged();
    }
}

void DockablePanel::OnDisable() {
    _dragging.reset();
    _isResizing = false;
    // The highlight belongs to the parent, so it would stay on screen if the panel were disabled
    // in the middle of a drag.
    ShowDockHighlight(None);
}

DockablePanelController& DockablePanel::Controller() const {
    auto* controller = Owner().Parent() ? Owner().Parent()->Get<DockablePanelController>() : nullptr;
    if (!controller) {
        throw std::runtime_error("Dockable panel " + Owner().Name() + " not inside of a controller");
    }
    return *controller;
}

Vector2 DockablePanel::InParent(Vector2 screenPoint) const {
    return Owner().Parent()->RectTransform().ScreenToLocal(screenPoint);
}

Rect DockablePanel::Bounds() const {
    return RectTransform().LocalRect().Moved(Vector2(Transform().LocalPosition()));
}

void DockablePanel::SetBounds(const Rect& bounds) {
    // A fitter would size the panel by its content again and undo these bounds. Nothing here turns
    // it back on.
    if (auto* fitter = Owner().Get<ContentSizeFitter>()) {
        fitter->SetEnabled(false);
    }
    SetRect(RectTransform(), bounds);
}

void DockablePanel::RefreshDockRect() {
    SetBounds(CalcDockedRect(_docked).Moved(Controller().RectTransform().LocalRect().Min()));
}

void DockablePanel::RestoreLength(Axis axis) {
    // With no remembered length, the panel takes half of the container's. It shrinks about its
    // centre: one 600 high that remembers 200 goes from 0 to 600 down to 200 to 400.
    const float remembered = _alternateSize > 0 ? _alternateSize : Controller().RectTransform().Size()[axis] / 2;
    Vector2 size = RectTransform().Size();
    size[axis] = _alternateSize = std::max(remembered, _settings.MinSize[axis]);
    SetBounds(Rect::FromCenter(Bounds().Center(), size));
}

void DockablePanel::BeginMove(Vector2 pointer) {
    if (_docked == None) {
        _dragging = pointer - Bounds().Min();
        return;
    }
    // Read before SetDock clears the side. SetDock also restores the old length, which the grip
    // below is measured against.
    const Axis axis = IsUpright(_docked) ? kVertical : kHorizontal;
    SetDock(None);
    // The panel is shorter now, and may no longer reach the pointer.
    Vector2 grip = pointer - Bounds().Min();
    // Take a panel that now runs from 200 to 400: a pointer at 550 gives a grip of 350, beyond the
    // length of 200, so it becomes 190. A pointer at 50 gives -150, which becomes 10.
    const float length = RectTransform().Size()[axis];
    if (grip[axis] < 0 || grip[axis] > length) {
        grip[axis] = grip[axis] < 0 ? kTearOffGrip : length - kTearOffGrip;
    }
    _dragging = grip;
}

void DockablePanel::DragEdge(Vector2 pointer) {
    const Rect old = Bounds();
    // The edge opposite the dragged one is held. A floating panel holds its left and top edges, so
    // its lower-right corner follows the pointer; one docked right holds its right edge, so with
    // that at 1000 and the pointer at 700 it is 300 wide.
    const bool left = _docked != Right;
    const bool top = _docked != Bottom;
    Vector2 size(left ? pointer.x - old.X : old.XMax() - pointer.x, top ? old.YMax() - pointer.y : pointer.y - old.Y);
    if (_docked != None) {
        const Axis along = IsUpright(_docked) ? kVertical : kHorizontal;
        size[along] = old.Size()[along];
    }
    Resize(glm::min(size, Owner().Parent()->RectTransform().Size()), top, left);
    if (_docked != None) {
        // The other docked panels must give way to the new depth during the drag, not just at its
        // end.
        Controller().OnDockSpaceChanged();
    }
}

SideDockedTo DockablePanel::EdgeAt(Vector2 pointer) const {
    if (!_settings.CanDock) {
        return None;
    }
    const Rect inner = Controller().RectTransform().LocalRect().Expanded(-_settings.EdgeOfScreenDockDistance);
    // In a corner the first match wins, in the order left, bottom, right, top. If that side is
    // taken the answer is None, even when the other side of the corner is free, so a drop never
    // pushes out a docked panel.
    const SideDockedTo side = pointer.x <= inner.XMin()   ? Left
                              : pointer.y <= inner.YMin() ? Bottom
                              : pointer.x >= inner.XMax() ? Right
                              : pointer.y >= inner.YMax() ? Top
                                                          : None;
    Insets taken = Controller().DockSizes();
    return side != None && SideOf(taken, side) == 0 ? side : None;
}

void DockablePanel::ShowDockHighlight(SideDockedTo side) {
    if (side == None) {
        if (_dockHighlight) {
            _dockHighlight->Destroy();
        }
        return;
    }
    if (!_dockHighlight) {
        _dockHighlight = Blank("DockHighlightImage")
                             .Background(Theme::kAccentVeil)
                             .Border(Theme::kAccent, Theme::kRingWidth)
                             .AddTo(*Owner().Parent());
        // Taking the panel's own index moves the panel up by one, so the highlight lies behind it.
        _dockHighlight->SetSiblingIndex(Owner().SiblingIndex());
    }
    SetRect(_dockHighlight->RectTransform(),
            CalcDockedRect(side).Moved(Controller().RectTransform().LocalRect().Min()));
}

bool DockablePanel::IgnoresDragsOver(const Object* target) const {
    // The walk stops short of the panel itself, so only what lies inside it can block a drag.
    for (; target && target != &Owner(); target = target->Parent()) {
        if (target->Get<Button>() || target->Get<BlockDockablePanelEvents>()) {
            return true;
        }
    }
    return false;
}

Insets DockablePanelController::DockSizes() {
    return SpaceBefore(nullptr);
}

Rect DockablePanelController::UndockedArea(const Object& container) {
    // The insets are measured from the controller's edges, so the container is expected to cover
    // the same area.
    return container.RectTransform().LocalRect().Inset(DockSizes());
}

void DockablePanelController::Refresh() {
    RemoveDeadDockedPanels();
    // A copy is walked because RefreshDockRect, through SpaceBefore, can erase dead panels from
    // the list itself. The order matters too, as each panel's space depends on the sizes of those
    // before it.
    for (const auto& panel : std::vector(_dockedPanels)) {
        panel->RefreshDockRect();
    }
}

void DockablePanelController::CheckForDestroyedPanels() {
    RemoveDeadDockedPanels();
    if (_pendingDockSpaceChanged) {
        OnDockSpaceChanged();
    }
}

void DockablePanelController::OnDockSpaceChanged() {
    Refresh();
    // Cleared after Refresh, which may set it again, and before the listeners run, so that a panel
    // lost during their calls is still reported by the next check.
    _pendingDockSpaceChanged = false;
    DockSpaceChanged.Raise();
}

void DockablePanelController::RemoveDeadDockedPanels() {
    const auto isDead = [](const auto& panel) { return !panel || !panel->Owner().IsActiveSelf(); };
    // Mere queries such as DockSizes also come through here and raise no event, so the flag keeps
    // a removal in mind until OnDockSpaceChanged. An inactive panel counts as gone.
    _pendingDockSpaceChanged |= std::erase_if(_dockedPanels, isDead) > 0;
}

void DockablePanelController::Enlist(DockablePanel& panel) {
    // The panel must already carry its new side, which is compared with the others below. Dead
    // entries go first because the loop reads through each handle.
    RemoveDeadDockedPanels();
    // Whoever had that side floats again, where it stands.
    for (const auto& other : _dockedPanels) {
        if (other != &panel && other->_docked == panel._docked) {
            other->_docked = None;
        }
    }
    std::erase_if(_dockedPanels, [](const auto& each) { return each->_docked == None; });
    // A newcomer goes to the end and gets what the others leave; a panel that changes sides keeps
    // its earlier place.
    if (std::ranges::find(_dockedPanels, Handle(panel)) == _dockedPanels.end()) {
        _dockedPanels.emplace_back(panel);
    }
}

Insets DockablePanelController::SpaceBefore(const DockablePanel* panel) {
    RemoveDeadDockedPanels();
    Insets taken;
    for (const auto& earlier : _dockedPanels) {
        if (earlier == panel) {
            break;
        }
        const SideDockedTo side = earlier->_docked;
        // Assigned and not added up, since Enlist allows one panel for each side. Only the depth
        // away from the side counts: width at left and right, height at top and bottom.
        SideOf(taken, side) = earlier->RectTransform().Size()[IsUpright(side) ? kHorizontal : kVertical];
    }
    return taken;
}

}  // namespace quorvel
