/*
 * Defines the replies that carry clan war seasons, maps, clan entries and news of rewards. Each
 * struct is plain data whose Fields hands its members, with their names, to whatever io visits it,
 * and larger replies nest smaller ones. Records refer to each other by ID, so a reader joins the
 * lists through the dictionaries sent along with them.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/protocol/clans/clan.hpp"
#include "shared/protocol/clans/clan_war.hpp"
#include "shared/protocol/clans/clan_war_reward.hpp"

namespace quorvel {

class BinaryIO;

/// A row of the list of seasons.
struct ClanWarInfo {
    DateTime StartedDate;
    // Together with WarID this is what ClanWar::MakeThumbnail takes.
    int ThumbnailRev = 0;
    int WarID = 0;
    // With WinningClanOpt this is enough for Clan::IconUrlFromIncre, so the row need not carry a
    // whole Clan. Revision 0 means no icon, so test for that as well as for absence.
    std::optional<int> WinningClanIconIncre;
    std::optional<std::string> WinningClanNameOpt;
    std::optional<ClanIDType> WinningClanOpt;

    // A member added to the struct must be added here too, or the io never sees it.
    void Fields(auto& io) {
        io("StartedDate", StartedDate);
        io("ThumbnailRev", ThumbnailRev);
        io("WarID", WarID);
        io("WinningClanIconIncre", WinningClanIconIncre);
        io("WinningClanNameOpt", WinningClanNameOpt);
        io("WinningClanOpt", WinningClanOpt);
    }
};

/// A clan's entry in a season.
struct ClanWarClan {
    ClanIDType ClanID;
    int ClanWarID = 0;
    std::optional<GameColor> ColorOpt;
    std::optional<int> FinalRank;
    std::optional<TerritoryIDType> HomeTerritory;
    std::string OneTimeRewards;

    void Fields(auto& io) {
        io("ClanID", ClanID);
        io("ClanWarID", ClanWarID);
        io("ColorOpt", ColorOpt);
        io("FinalRank", FinalRank);
        io("HomeTerritory", HomeTerritory);
        io("OneTimeRewards", OneTimeRewards);
    }
};

/// News of how a clan finished a season.
struct ClanWarFinalRankInfo {
    std::optional<bool> Claimed;  ///< Absent when the reply does not say.
    std::optional<int> FinalRank;
    std::string Rewards;  ///< A JSON array.
    ClanWar War;

    // Parses the Rewards text on each call, so keep the result when looping.
    std::vector<ClanWarReward> RewardsList() const;

    void Fields(auto& io) {
        io("Claimed", Claimed);
        io("FinalRank", FinalRank);
        io("Rewards", Rewards);
        io("War", War);
    }
};

/// News of a territory that a clan has earned.
struct ClanWarTerritoryInfo {
    std::optional<bool> Claimed;
    ClanIDType ClanID;
    Dictionary<PlayerIDType, PlayerInfo2> Contributors;
    DateTime DateEarned;
    MapIDType MapID;
    std::string Metadata;
    std::string Rewards;  ///< A JSON array.
    TerritoryIDType TerritoryID;

    std::vector<ClanWarReward> RewardsList() const;

    void Fields(auto& io) {
        io("Claimed", Claimed);
        io("ClanID", ClanID);
        io("Contributors", Contributors);
        io("DateEarned", DateEarned);
        io("MapID", MapID);
        io("Metadata", Metadata);
        io("Rewards", Rewards);
        io("TerritoryID", TerritoryID);
    }
};

/// A season as its page shows it.
struct GetClanWarReturn {
    std::optional<GetClanWarTimeslotReturn> ActiveTimeSlotOpt;
    // Pass this to War.NextTimeslotToBeCreatedAt instead of a local midnight, since slots are
    // counted from it. With slots every 120 minutes, a midnight that is 60 minutes off would shift
    // each start by an hour.
    DateTime MostRecentMidnight;  ///< The server's.
    std::vector<ClanWarFinalRankInfo> UnclaimedFinalRanks;
    std::vector<ClanWarTerritoryInfo> UnclaimedTerritories;
    ClanWar War;
    std::optional<ClanWarClan> YourClanOpt;
    // The argument for War.WinsNeededForNextTerritory, whose result is the number of wins that
    // YourClanUnassignedWins is collected towards.
    int YourClanTerritories = 0;
    int YourClanUnassignedWins = 0;  ///< Collected towards the next territory.

    void Fields(auto& io) {
        io("ActiveTimeSlotOpt", ActiveTimeSlotOpt);
        io("MostRecentMidnight", MostRecentMidnight);
        io("UnclaimedFinalRanks", UnclaimedFinalRanks);
        io("UnclaimedTerritories", UnclaimedTerritories);
        io("War", War);
        io("YourClanOpt", YourClanOpt);
        io("YourClanTerritories", YourClanTerritories);
        io("YourClanUnassignedWins", YourClanUnassignedWins);
    }
};

// The season's map as separate lists: ClanWars and Territories name their clan only by ClanID, to
// be looked up among Clans by ID.
struct GetClanWarMapReturn {
    std::vector<Clan> Clans;
    std::vector<ClanWarClan> ClanWars;
    // Keyed by the same IDs that ClanWarTerritory::ContributorsList returns.
    Dictionary<PlayerIDType, PlayerInfo2> PlayerMetadata;
    std::vector<ClanWarTerritory> Territories;
    ClanWar War;

    void Fields(auto& io) {
        io("Clans", Clans);
        io("ClanWars", ClanWars);
        io("PlayerMetadata", PlayerMetadata);
        io("Territories", Territories);
        io("War", War);
    }
};

/// One clan's games in a season.
struct GetClanWarClanReturn {
    // The players of each game are JSON text, read with PlayersDict; their IDs are keys for
    // PlayerMetadata, and each game's TemplateID is a key for TemplateNames.
    std::vector<ClanWarGame> Games;
    Dictionary<PlayerIDType, PlayerInfo2> PlayerMetadata;
    Dictionary<TemplateIDType, std::string> TemplateNames;

    void Fields(auto& io) {
        io("Games", Games);
        io("PlayerMetadata", PlayerMetadata);
        io("TemplateNames", TemplateNames);
    }
};

}  // namespace quorvel
