#pragma once

#include <string>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {

/// One mod's use in one game.
struct ModGame {
    ModIDType ModID;
    /// The mod's settings for this game, as `SerializeModTable` writes them.
    std::string SettingsSerialized = "<Root/>";

    void Fields(auto& io) {
        io("ModID", ModID);
        io("SettingsSerialized", SettingsSerialized);
    }
    bool operator==(const ModGame&) const = default;
};

}  // namespace quorvel
