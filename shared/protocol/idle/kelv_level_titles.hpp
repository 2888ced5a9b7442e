#pragma once

#include <span>
#include <string_view>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {

/// The name of a built-in Idle level. Achievements are named after the levels, so the names live below the Idle mode.
struct KelvLevelTitle {
    KelvLevelIDType ID;
    std::string_view Name;

    /// In the order of play. A hardened level, whose id is 10000 more, follows the level that it hardens.
    static std::span<const KelvLevelTitle> All();
    static std::string_view Of(KelvLevelIDType levelID);
};

}  // namespace quorvel
