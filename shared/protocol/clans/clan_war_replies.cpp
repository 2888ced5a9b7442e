#include "shared/protocol/clans/clan_war_replies.hpp"

#include <nlohmann/json.hpp>

#include "shared/foundation/binary/binary_io.hpp"

namespace quorvel {

void ClanWarInfo::Fields(BinaryIO& io) {
    io(StartedDate, ThumbnailRev, WarID, WinningClanIconIncre, WinningClanNameOpt, WinningClanOpt);
}

void ClanWarClan::Fields(BinaryIO& io) {
    io(ClanID, ClanWarID, ColorOpt, FinalRank, HomeTerritory, OneTimeRewards);
}

std::vector<ClanWarReward> ClanWarFinalRankInfo::RewardsList() const {
    return ClanWarReward::DeserializeList(JsonValueUtility::Parse(Rewards));
}

void ClanWarFinalRankInfo::Fields(BinaryIO& io) {
    io(Claimed, FinalRank, Rewards, War);
}

std::vector<ClanWarReward> ClanWarTerritoryInfo::RewardsList() const {
    return ClanWarReward::DeserializeList(JsonValueUtility::Parse(Rewards));
}

void ClanWarTerritoryInfo::Fields(BinaryIO& io) {
    io(Claimed, ClanID, Contributors, DateEarned, MapID, Metadata, Rewards, TerritoryID);
}

void GetClanWarReturn::Fields(BinaryIO& io) {
    io(ActiveTimeSlotOpt, MostRecentMidnight, UnclaimedFinalRanks, UnclaimedTerritories, War, YourClanOpt,
       YourClanTerritories, YourClanUnassignedWins);
}

void GetClanWarMapReturn::Fields(BinaryIO& io) {
    io(Clans, ClanWars, PlayerMetadata, Territories, War);
}

void GetClanWarClanReturn::Fields(BinaryIO& io) {
    io(Games, PlayerMetadata, TemplateNames);
}

}  // namespace quorvel
