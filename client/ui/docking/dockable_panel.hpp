#pragma once

#include <optional>
#include <vector>

#include "engine/input/input_handler.hpp"
#include "engine/math/rect.hpp"
#include "engine/ui/refs.hpp"

namespace quorvel {

class DockablePanelController;

enum class SideDockedTo { None, Left, Top, Right, Bottom };

/// A press on this object, or inside it, never moves the panel around it.
class BlockDockablePanelEvents final : public engine::Component {};

/// Lets the player move its object, resize it, and dock it to a side of its parent. One that can dock must be a child
/// of a `DockablePanelController`. Once resized or docked, the object no longer takes its size from its content.
class DockablePanel final : public engine::InputHandler {
public:
    struct Settings {
        bool CanMove = true;
        bool CanResize = true;
        bool CanDock = true;
        bool CanUndock = true;
        engine::Vector2 MinSize{100, 100};
        float ResizeHandlerDistance = 15;
        /// How near to a side the pointer must come to dock there.
        float EdgeOfScreenDockDistance = 50;
    };

    explicit DockablePanel(const Settings& settings) : _settings(settings) {}

    SideDockedTo Docked() const { return _docked; }
    /// Undocking gives back the length that the panel had before it docked, unless `skipResize`.
    void SetDock(SideDockedTo dockTo, bool skipResize = false);
    /// From the parent's bottom left corner. Panels that docked earlier keep the corners.
    engine::Rect CalcDockedRect(SideDockedTo side);
    /// Keeps the corner that `top` and `left` name where it is.
    void Resize(engine::Vector2 newSize, bool top, bool left);
    /// The bottom right corner of a free panel, or the inner edge of a docked one.
    bool IsOverResizeArea(engine::Vector2 localPoint) const;

    bool OnBeginDrag(const engine::PointerEvent& event) override;
    void OnDrag(const engine::PointerEvent& event) override;
    void OnEndDrag(const engine::PointerEvent& event) override;
    std::optional<engine::CursorShape> CursorAt(engine::Vector2 screenPoint) const override;

private:
    friend class DockablePanelController;

    void Start() override;
    void OnDisable() override;

    DockablePanelController& Controller() const;
    engine::Vector2 InParent(engine::Vector2 screenPoint) const;
    /// The panel's rectangle in its parent's coordinates.
    engine::Rect Bounds() const;
    void SetBounds(const engine::Rect& bounds);
    void RefreshDockRect();
    void RestoreLength(engine::Axis axis);
    void BeginMove(engine::Vector2 pointer);
    void DragEdge(engine::Vector2 pointer);
    SideDockedTo EdgeAt(engine::Vector2 pointer) const;
    void ShowDockHighlight(SideDockedTo side);
    bool IgnoresDragsOver(const engine::Object* target) const;

    Settings _settings;
    SideDockedTo _docked = SideDockedTo::None;
    /// The length along its side that it had before it docked.
    float _alternateSize = 0;
    /// While it is being moved: the pointer's offset from its bottom left corner.
    std::optional<engine::Vector2> _dragging;
    bool _isResizing = false;
    engine::ObjectRef _dockHighlight;
};

/// Keeps track of the panels that are docked to the sides of its object.
class DockablePanelController final : public engine::Component {
public:
    engine::Event<> DockSpaceChanged;

    /// The space taken on each side.
    engine::Insets DockSizes();
    /// The rectangle of an object as large as this one, less that space.
    engine::Rect UndockedArea(const engine::Object& container);
    /// Puts the docked panels in their places again.
    void Refresh();
    /// Gives back the space of panels that were hidden or destroyed.
    void CheckForDestroyedPanels();

private:
    friend class DockablePanel;

    void OnResized() override { Refresh(); }
    void OnDockSpaceChanged();
    void RemoveDeadDockedPanels();
    void Enlist(DockablePanel& panel);
    /// The space taken by the panels that docked before this one, or by all.
    engine::Insets SpaceBefore(const DockablePanel* panel);

    /// In the order in which they docked; at most one to a side.
    std::vector<engine::Handle<DockablePanel>> _dockedPanels;
    bool _pendingDockSpaceChanged = false;
};

}  // namespace quorvel
