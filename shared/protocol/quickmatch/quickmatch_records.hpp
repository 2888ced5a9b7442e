#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/model/settings/game_template_info.hpp"
#include "shared/protocol/ladders/true_skill_rating.hpp"
#include "shared/protocol/quickmatch/quickmatch.hpp"

namespace quorvel {

class BinaryIO;

struct QuickmatchPlayerSettings {
    int CachedNumWins = 0;
    DateTime CreatedDate;
    int MaxCoins = 0;  ///< The largest wager that the player accepts.
    int MDMaxGamesAtOnce = 0;
    int MinCoins = 0;
    PlayerIDType PlayerID;
    std::optional<TemplateIDType> Priority;
    std::string Ratings = "{}";  ///< JSON; see `RatingsDict`.
    int TemplateRankUnlocked = 0;
    std::string Templates = "{}";  ///< JSON; see `TemplatesDict`.
    int VotesUnlocked = 0;

    Dictionary<TemplateIDType, QuickmatchPlayerTemplateSetting> TemplatesDict() const;
    void SetTemplatesDict(const Dictionary<TemplateIDType, QuickmatchPlayerTemplateSetting>& templates);
    /// By category. Unknown categories are skipped when read and refused when set.
    Dictionary<std::string, TrueSkillRating> RatingsDict() const;
    void SetRatingsDict(const Dictionary<std::string, TrueSkillRating>& ratings);

    std::string ToString() const;
    void Fields(auto& io) {
        io("CachedNumWins", CachedNumWins);
        io("CreatedDate", CreatedDate);
        io("MaxCoins", MaxCoins);
        io("MDMaxGamesAtOnce", MDMaxGamesAtOnce);
        io("MinCoins", MinCoins);
        io("PlayerID", PlayerID);
        io("Priority", Priority);
        io("Ratings", Ratings);
        io("TemplateRankUnlocked", TemplateRankUnlocked);
        io("Templates", Templates);
        io("VotesUnlocked", VotesUnlocked);
    }
};

/// One template of the pool that players vote on.
struct QuickmatchTemplate {
    int CachedNumVotes = 0;
    PlayerIDType CreatedBy;
    DateTime CreatedDate;
    std::optional<DateTime> DateOfMostRecentRankRemoval;
    bool MemberOnly = false;
    int NumPlayers = 0;
    std::optional<int> Rank;
    bool RankFixed = false;
    TemplateIDType TemplateID;

    void Fields(auto& io) {
        io("CachedNumVotes", CachedNumVotes);
        io("CreatedBy", CreatedBy);
        io("CreatedDate", CreatedDate);
        io("DateOfMostRecentRankRemoval", DateOfMostRecentRankRemoval);
        io("MemberOnly", MemberOnly);
        io("NumPlayers", NumPlayers);
        io("Rank", Rank);
        io("RankFixed", RankFixed);
        io("TemplateID", TemplateID);
    }
};

struct QuickmatchTemplateVote {
    int NumVotes = 0;
    PlayerIDType PlayerID;
    TemplateIDType TemplateID;

    void Fields(auto& io) {
        io("NumVotes", NumVotes);
        io("PlayerID", PlayerID);
        io("TemplateID", TemplateID);
    }
};

struct QuickmatchLeaderboardPlayer {
    PlayerInfo2 Info;
    PlayerIDType PlayerID;
    double Rating = 0;

    void Fields(auto& io) {
        io("Info", Info);
        io("PlayerID", PlayerID);
        io("Rating", Rating);
    }
};

/// One page of a rating category's leaderboard.
struct QuickmatchLeaderboard {
    int Offset = 0;
    std::vector<QuickmatchLeaderboardPlayer> Players;
    int TotalRecords = 0;

    void Fields(auto& io) {
        io("Offset", Offset);
        io("Players", Players);
        io("TotalRecords", TotalRecords);
    }
};

struct GetQuickmatchSettingsReturn {
    bool JustCreated = false;
    std::optional<QuickmatchPlayerSettings> Settings;
    std::vector<GameTemplateInfo> TemplatesInfo;

    void Fields(auto& io) {
        io("JustCreated", JustCreated);
        io("Settings", Settings);
        io("TemplatesInfo", TemplatesInfo);
    }
};

struct GetQuickmatchTemplatesReturn {
    std::vector<GameTemplateInfo> TemplateInfos;
    std::vector<QuickmatchTemplate> Templates;
    std::optional<QuickmatchPlayerSettings> YourSettings;
    std::vector<QuickmatchTemplateVote> YourVotes;

    void Fields(auto& io) {
        io("TemplateInfos", TemplateInfos);
        io("Templates", Templates);
        io("YourSettings", YourSettings);
        io("YourVotes", YourVotes);
    }
};

struct GetQuickmatchTemplateVotesReturn {
    Dictionary<PlayerIDType, PlayerInfo2> PlayerInfo;
    std::vector<QuickmatchTemplateVote> Votes;

    void Fields(auto& io) {
        io("PlayerInfo", PlayerInfo);
        io("Votes", Votes);
    }
};

/// Either a game that was made at once or a request that now waits for opponents.
struct QuickmatchRTRequestReturn {
    std::optional<GameIDType> GameID;
    std::optional<int> RequestID;

    void Fields(auto& io) {
        io("GameID", GameID);
        io("RequestID", RequestID);
    }
};

}  // namespace quorvel
