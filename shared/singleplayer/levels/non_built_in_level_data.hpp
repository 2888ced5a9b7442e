#pragma once

#include <span>
#include <string_view>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {

/// A community-made level that follows the campaign on the level path. The server keeps the level itself.
struct NonBuiltInLevelData {
    constexpr NonBuiltInLevelData(int id, std::string_view name, int mapID, int mapVisionRevision, int goldStar)
        : ID(id), Name(name), MapID(mapID), MapVisionRevision(mapVisionRevision), GoldStar(goldStar) {}

    /// Every such level, in the order of the path.
    static std::span<const NonBuiltInLevelData> All();
    static const NonBuiltInLevelData* TryGet(TemplateIDType id);

    TemplateIDType ID;
    std::string_view Name;
    MapIDType MapID;
    int MapVisionRevision;
    /// A win in this many turns or fewer earns a gold star.
    int GoldStar;
};

}  // namespace quorvel
