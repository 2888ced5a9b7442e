#pragma once

#include "client/live/map/live_map.hpp"
#include "engine/scene/handle.hpp"

namespace quorvel {

class MapRenderRoot;

/// The map drawn in the screen's world, with its camera, army numbers and overlays, and its input beneath the
/// panels. It keeps the spots that it flies to clear of the space that the panels cover.
class DrawnMap final : public LiveMap {
public:
    DrawnMap(engine::Object& area, Scene& scene, StackRef stack);
    ~DrawnMap() override;

    MapRenderVM& VM() override;
    std::optional<engine::Vector2> ScreenPointOf(TerritoryIDType territoryID) const override;
    bool IsAnimating() const override;
    MapRenderRoot* RenderRootOpt() const override { return _root.Get(); }

    MapRenderRoot& Root() const { return *_root; }

private:
    engine::Handle<MapRenderRoot> _root;
    bool _fitted = false;
};

}  // namespace quorvel
