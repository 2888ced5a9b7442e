#pragma once

#include <memory>
#include <vector>

#include "engine/ui/refs.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {

class BasicArrowVM;
class MapRenderRoot;

/// A red arrow on the map from one territory's middle to a neighbour's, which fades and grows in. A border across
/// the map's edge gets two: one leaving at one side and one coming in at the other.
class MapInspectorArrow {
public:
    MapInspectorArrow(MapRenderRoot& map, const TerritoryDetails& from, const TerritoryDetails& to,
                      TerritoryConnectionWrap wrap);
    MapInspectorArrow(const MapInspectorArrow&) = delete;
    MapInspectorArrow& operator=(const MapInspectorArrow&) = delete;
    ~MapInspectorArrow();

    /// Between a territory's middle and the start of its arrow, in the drawing's units.
    static constexpr float Offset = 12;

    const TerritoryIDType From;
    const TerritoryIDType To;

    /// Fades the arrow out and then removes it from the map; it goes with the map if that goes first.
    static void FadeOutAndDestroy(std::unique_ptr<MapInspectorArrow> arrow);

    const std::vector<std::unique_ptr<BasicArrowVM>>& Parts() const { return _parts; }

private:
    std::vector<std::unique_ptr<BasicArrowVM>> _parts;
    engine::ObjectRef _animator;
    engine::ObjectRef _mapObject;
};

}  // namespace quorvel
