#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/model/map/thumbnail.hpp"
#include "shared/model/settings/game_template_info.hpp"
#include "shared/protocol/clans/clan_war_reward.hpp"

namespace quorvel {

class BinaryIO;

/// One season of the clan war.
struct ClanWar {
    DateTime CreatedDate;
    std::optional<DateTime> FinishedDate;
    int ID = 0;
    DateTime NextUpdateDate;  ///< When the server is due to process the season next.
    std::string Settings;     ///< A JSON object.
    bool ThumbnailDirty = false;
    int ThumbnailRev = 0;

    static std::string SeasonName(int warID);
    static std::string ThumbnailDirectory(int warID);
    static Thumbnail MakeThumbnail(int warID, int rev);

    // Each of these parses `Settings` anew, and throws if its own member is missing or malformed.
    std::vector<int> WinsPerTerritory() const;
    int MinutesBetweenTimeslots() const;
    MapIDType MapID() const;
    std::vector<ClanWarReward> Rewards() const;

    int WinsNeededForNextTerritory(int numTerrsOwned) const;
    /// The first start strictly after `now`. Time slots start at even intervals from midnight.
    DateTime NextTimeslotToBeCreatedAt(DateTime now, DateTime mostRecentMidnight) const;

    void Fields(auto& io) {
        io("CreatedDate", CreatedDate);
        io("FinishedDate", FinishedDate);
        io("ID", ID);
        io("NextUpdateDate", NextUpdateDate);
        io("Settings", Settings);
        io("ThumbnailDirty", ThumbnailDirty);
        io("ThumbnailRev", ThumbnailRev);
    }
};

/// A time at which games are made between the players who have signed up.
struct ClanWarTimeslot {
    int ClanWarID = 0;
    DateTime CreatedDate;
    int ID = 0;
    std::string NoGamesMadeFor;  ///< A JSON object from player to template.
    bool Started = false;
    DateTime StartTime;
    std::string Templates;
    int Time = 0;

    /// The players who signed up but got no game.
    Dictionary<PlayerIDType, TemplateIDType> NoGamesMadeForList() const;
    void SetNoGamesMadeForList(const Dictionary<PlayerIDType, TemplateIDType>& players);

    void Fields(auto& io) {
        io("ClanWarID", ClanWarID);
        io("CreatedDate", CreatedDate);
        io("ID", ID);
        io("NoGamesMadeFor", NoGamesMadeFor);
        io("Started", Started);
        io("StartTime", StartTime);
        io("Templates", Templates);
        io("Time", Time);
    }
};

/// A game of a time slot, or a free win.
struct ClanWarGame {
    std::optional<GameIDType> GameID;  ///< Absent for a free win.
    int ID = 0;
    std::string Players;  ///< A JSON object from player to clan.
    int TeamSize = 0;
    TemplateIDType TemplateID;
    std::optional<TerritoryIDType> TerritoryID;
    int TimeslotID = 0;
    std::optional<ClanIDType> WinningClanID;

    Dictionary<PlayerIDType, ClanIDType> PlayersDict() const;
    void SetPlayersDict(const Dictionary<PlayerIDType, ClanIDType>& players);

    void Fields(auto& io) {
        io("GameID", GameID);
        io("ID", ID);
        io("Players", Players);
        io("TeamSize", TeamSize);
        io("TemplateID", TemplateID);
        io("TerritoryID", TerritoryID);
        io("TimeslotID", TimeslotID);
        io("WinningClanID", WinningClanID);
    }
};

/// A territory of the war map that a clan has earned.
struct ClanWarTerritory {
    std::string ActiveRewards;
    ClanIDType ClanID;
    int ClanWarID = 0;
    std::string Contributors;  ///< A JSON array of the players whose wins earned it.
    DateTime DateEarned;
    std::string Metadata;
    TerritoryIDType TerritoryID;

    std::vector<PlayerIDType> ContributorsList() const;
    void SetContributorsList(const std::vector<PlayerIDType>& players);

    void Fields(auto& io) {
        io("ActiveRewards", ActiveRewards);
        io("ClanID", ClanID);
        io("ClanWarID", ClanWarID);
        io("Contributors", Contributors);
        io("DateEarned", DateEarned);
        io("Metadata", Metadata);
        io("TerritoryID", TerritoryID);
    }
};

struct GetClanWarTimeslotGameInfo {
    GameIDType GameID;
    std::string GameName;
    Dictionary<PlayerIDType, ClanIDType> Players;
    TemplateIDType TemplateID;

    void Fields(auto& io) {
        io("GameID", GameID);
        io("GameName", GameName);
        io("Players", Players);
        io("TemplateID", TemplateID);
    }
};

/// Everything that is shown of one time slot.
struct GetClanWarTimeslotReturn {
    Dictionary<PlayerIDType, TemplateIDType> FreeWins;  ///< Players for whom there was no opponent.
    std::vector<GetClanWarTimeslotGameInfo> GamesMade;
    Dictionary<TemplateIDType, int> HiddenQueued;  ///< How many have signed up besides those named.
    Dictionary<PlayerIDType, PlayerInfo2> PlayerMetadata;
    std::vector<GameTemplateInfo> Templates;
    ClanWarTimeslot Timeslot;
    Dictionary<TemplateIDType, std::vector<PlayerIDType>> VisibleQueued;
    ClanWar War;

    void Fields(auto& io) {
        io("FreeWins", FreeWins);
        io("GamesMade", GamesMade);
        io("HiddenQueued", HiddenQueued);
        io("PlayerMetadata", PlayerMetadata);
        io("Templates", Templates);
        io("Timeslot", Timeslot);
        io("VisibleQueued", VisibleQueued);
        io("War", War);
    }
};

}  // namespace quorvel
