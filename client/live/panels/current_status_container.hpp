#pragma once

#include <memory>

#include "engine/scene/handle.hpp"
#include "engine/ui/view.hpp"

namespace quorvel {

class AnimateSwapper;
class BeginFirstTurnCurrentStatus;
class BuildingTurnCurrentStatus;
class CurrentStatus;
class CurrentStatusVM;
class HistoryCurrentStatus;
class StaticCurrentStatus;
class ViewingTeammateOrdersCurrentStatus;
class WatchingLatestTurnCurrentStatus;

/// The one status area at the foot of the game. Each state puts up its own panel in place of the last.
class CurrentStatusContainer final : public engine::View {
public:
    CurrentStatusContainer();
    ~CurrentStatusContainer() override;

    engine::ObjectRef LoadingPanel;
    engine::Handle<BeginFirstTurnCurrentStatus> BeginFirstTurn;
    engine::Handle<BuildingTurnCurrentStatus> BuildingTurn;
    engine::Handle<WatchingLatestTurnCurrentStatus> WatchingLatestTurn;
    engine::Handle<HistoryCurrentStatus> History;
    engine::Handle<StaticCurrentStatus> Static;
    engine::Handle<ViewingTeammateOrdersCurrentStatus> ViewingTeammateOrders;

    /// What the states call to put their panel up.
    CurrentStatusVM& VM() const { return *_vm; }
    void Populate(CurrentStatus& status);
    /// The panel on show, or the loading text.
    engine::Object* Shown() const;
    /// Whether one panel is still sliding out as the next comes in.
    bool IsSliding() const;

private:
    void Build() override;

    std::unique_ptr<CurrentStatusVM> _vm;
    engine::ObjectRef _panels;
    std::unique_ptr<AnimateSwapper> _swapper;
};

}  // namespace quorvel
