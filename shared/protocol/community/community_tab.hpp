#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/settings/game_template_info.hpp"
#include "shared/protocol/community/discussion_info.hpp"
#include "shared/protocol/ladders/ladder.hpp"
#include "shared/protocol/maps/map_info.hpp"
#include "shared/protocol/maps/map_of_the_week.hpp"

namespace quorvel {

class BinaryIO;
struct Player;

/// One entry of the news feed.
struct RssEntry {
    DateTime Date;
    std::string Link;
    std::string Title;

    void Fields(auto& io) {
        io("Date", Date);
        io("Link", Link);
        io("Title", Title);
    }
};

/// An event that players run themselves.
struct CommunityTabEvent {
    struct Eligibility {
        std::optional<bool> Allowed;  ///< Absent when the event does not state its requirements.
        std::string Explanation;
    };

    std::optional<std::string> ClosedForReasonOpt;
    std::optional<std::string> DescriptionOpt;
    bool HasJoinRequirements = false;
    std::optional<bool> MustBeInAClan;
    std::optional<int> MustBeLevel;
    std::string Name;
    std::string Players;
    std::string Url;

    Eligibility CanJoin(const Player& player) const;

    void Fields(auto& io) {
        io("ClosedForReasonOpt", ClosedForReasonOpt);
        io("DescriptionOpt", DescriptionOpt);
        io("HasJoinRequirements", HasJoinRequirements);
        io("MustBeInAClan", MustBeInAClan);
        io("MustBeLevel", MustBeLevel);
        io("Name", Name);
        io("Players", Players);
        io("Url", Url);
    }
};

/// A ladder's current season: its latest games and its best teams.
struct CommunityTabLadder {
    std::vector<LadderGameInfo> Games;
    LadderIDType LadderID;
    LadderSeasonIDType SeasonID;
    std::vector<LadderTeam> Teams;

    void Fields(auto& io) {
        io("Games", Games);
        io("LadderID", LadderID);
        io("SeasonID", SeasonID);
        io("Teams", Teams);
    }
};

struct CommunityTabData {
    std::vector<RssEntry> BlogPosts;
    std::vector<CommunityTabEvent> CommunityEvents;
    std::vector<CommunityTabLadder> Ladders;
    Dictionary<LadderTeamIDType, std::string> LadderTeamNames;
    std::optional<MapOfTheWeekCurrentWeek> MapOfTheWeek;
    std::vector<GameTemplateInfo> NewLevels;
    std::vector<MapInfo2> NewMaps;
    std::vector<DiscussionInfo> NotableForumPosts;
    std::optional<bool> VotedInNextWeek;

    void Fields(auto& io) {
        io("BlogPosts", BlogPosts);
        io("CommunityEvents", CommunityEvents);
        io("Ladders", Ladders);
        io("LadderTeamNames", LadderTeamNames);
        io("MapOfTheWeek", MapOfTheWeek);
        io("NewLevels", NewLevels);
        io("NewMaps", NewMaps);
        io("NotableForumPosts", NotableForumPosts);
        io("VotedInNextWeek", VotedInNextWeek);
    }
};

}  // namespace quorvel
