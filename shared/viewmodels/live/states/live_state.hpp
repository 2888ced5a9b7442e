#pragma once

#include <string>

#include "shared/foundation/geometry/shapes.hpp"
#include "shared/viewmodels/live/live_enums.hpp"
#include "shared/viewmodels/map/sprite_vm.hpp"

namespace quorvel {

class CurrentStatus;
class LiveVM;
class TerritorySvgObjectVM;

/// What the pointer does on the map. Unless overridden, a click selects a territory and a click beside them deselects.
class MapInputHandler {
public:
    virtual ~MapInputHandler() = default;

    /// True treats the click as if the territory were not there.
    virtual bool IgnoreTerritoryClick(TerritorySvgObjectVM&, ModifierKeys) { return false; }
    /// True keeps the territory from being selected.
    virtual bool TerritoryClick(TerritorySvgObjectVM&, TerritorySvgObjectVM* /*previouslySelected*/, ModifierKeys) {
        return false;
    }
    /// True keeps the selection.
    virtual bool UnhandledClick(PointVM) { return false; }
    /// Marks a territory that is being selected.
    virtual void SetTerritorySelection(TerritorySvgObjectVM& territory);
    virtual void Deselect(TerritorySvgObjectVM* /*deselectInOrderToSelect*/, bool /*fromStateChange*/) {}
    virtual void MouseIsOverTerritory(TerritorySvgObjectVM&) {}
    virtual void MouseIsOutOfTerritory(TerritorySvgObjectVM&) {}
};

/// One of the states of an open game. This class itself serves while the game is loading.
class LiveState : public MapInputHandler {
public:
    LiveState(LiveVM& root, LiveStateKind kind) : Root(root), Kind(kind) {}

    LiveVM& Root;
    const LiveStateKind Kind;

    bool IsCurrent() const;
    std::string ToString() const;

    /// It may change the state again.
    virtual void EnterState() {}
    virtual void LeaveState() {}
    /// Called on the current state, after a refresh that called for nothing else.
    virtual void GameRefreshed() {}

protected:
    /// Puts the state's panel up, once the state has one.
    void ShowStatusPanel(CurrentStatus* status) const;
};

}  // namespace quorvel
