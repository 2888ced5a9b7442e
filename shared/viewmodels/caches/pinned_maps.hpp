#pragma once

#include <string_view>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"

/// The maps that no clean-up of the caches may remove.
namespace quorvel::PinnedMapsVM {

/// The maps that one game mode needs, remembered from run to run.
struct Pin {
    std::string_view Key;

    HashSet<MapIDType> Get() const;
    void Set(const HashSet<MapIDType>& maps) const;
};

/// For the levels that are kept on the device.
inline constexpr Pin QuorcPin{"PinnedMapsVM_QUORC"};
/// For the Idle mode.
inline constexpr Pin KelvPin{"PinnedMapsVM_KELV"};

HashSet<MapIDType> Union();

}  // namespace quorvel::PinnedMapsVM
