#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/model/settings/game_template_info.hpp"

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

    void Fields(BinaryIO& io);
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

    void Fields(BinaryIO& io);
};

struct GetClanWarTimeslotGameInfo {
    GameIDType GameID;
    std::string GameName;
    Dictionary<PlayerIDType, ClanIDType> Players;
    TemplateIDType TemplateID;

    void Fields(BinaryIO& io);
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

    void Fields(BinaryIO& io);
};

}  // namespace quorvel
