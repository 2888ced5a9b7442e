#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class BinaryIO;

/// How far the player went when asked to rate the game.
enum class RatingAskResult : std::uint8_t {
    ClosedOnFirstPage = 1,
    Selected5StarsButDeclinedToRate,
    Submitted5StarsClickedRateButton,
    Submitted5StarsClickedRemindLater,
    SubmittedStarsButClosedContact,
    SubmittedStarsAndContact,
};

/// The keys under which players vote on the tags of mods and maps.
namespace Tags {

inline constexpr std::string_view ModPrefix = "Mod";
inline constexpr std::string_view MapFamilyPrefix = "MapFamily";

std::string ModTag(ModIDType mod);
std::string MapFamilyTag(MapFamilyIDType family);

}  // namespace Tags

struct GetTagVotesReturn {
    std::vector<std::string> AllTags;
    std::vector<std::string> ExistingTags;
    std::vector<std::string> MyVotes;

    void Fields(auto& io) {
        io("AllTags", AllTags);
        io("ExistingTags", ExistingTags);
        io("MyVotes", MyVotes);
    }
};

}  // namespace quorvel
