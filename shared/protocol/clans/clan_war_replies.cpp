/*
 * Decodes the reward lists that two replies carry as JSON text, parsing anew on each call and
 * throwing when an entry is malformed.
 */
#include "shared/protocol/clans/clan_war_replies.hpp"

#include <nlohmann/json.hpp>

#include "shared/foundation/binary/binary_io.hpp"

namespace quorvel {

std::vector<ClanWarReward> ClanWarFinalRankInfo::RewardsList() const {
    return ClanWarReward::DeserializeList(JsonValueUtility::Parse(Rewards));
}

std::vector<ClanWarReward> ClanWarTerritoryInfo::RewardsList() const {
    return ClanWarReward::DeserializeList(JsonValueUtility::Parse(Rewards));
}

}  // namespace quorvel
