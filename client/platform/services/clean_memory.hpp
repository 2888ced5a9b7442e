#pragma once

#include <functional>
#include <vector>

#include "engine/scene/event.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

namespace engine {
class Object;
}

/// Frees what no screen uses any more.
namespace CleanMemory {

struct Hooks {
    /// Whether the object is the application's own, or the root or camera of a scene on some stack. `CleanRoot` does
    /// nothing without it.
    std::function<bool(const engine::Object&)> IsOwned;
    /// Each map view adds its map, for as long as it lives.
    engine::Event<HashSet<MapIDType>&> CollectMapsInUse;
    bool DontCleanRoot = false;
};

Hooks& Installed();

/// Destroys the objects that a screen left behind when it failed to load.
void CleanRoot();

/// Drops every cached map but these, those on show and the pinned ones.
void CleanMaps(const std::vector<MapIDType>& preserveMaps = {});

}  // namespace CleanMemory
}  // namespace quorvel
