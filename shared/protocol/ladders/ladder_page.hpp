#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/protocol/ladders/ladder.hpp"

namespace quorvel {

/// One ladder as its page shows it: the season being played, its standings and latest games, and where the reader
/// stands on it.
struct LadderPage {
    /// A team plays from one to this many of the ladder's games at a time.
    static constexpr int kMostGamesAtOnce = 5;

    std::vector<LadderGameInfo> Games;
    LadderIDType LadderID;
    /// The reader's team in this season, whether it still plays or has left.
    std::optional<LadderTeam> MyTeam;
    /// How many teams play the season.
    int NumTeams = 0;
    /// When the season ends, for a seasonal ladder.
    std::optional<DateTime> SeasonEndsOn;
    int SeasonNumber = 0;
    Dictionary<LadderTeamIDType, std::string> TeamNames;
    /// The ranked teams, best first.
    std::vector<LadderTeam> Teams;
    /// The template that the season's games are played on.
    std::string TemplateName;

    /// Whether the reader's team is waiting for, or playing, games of the ladder.
    bool Joined() const { return MyTeam && IsPlaying(*MyTeam); }
    static bool IsPlaying(const LadderTeam& team) { return !team.Inactive && team.DesiredGamesAtOnce > 0; }

    void Fields(auto& io) {
        io("Games", Games);
        io("LadderID", LadderID);
        io("MyTeam", MyTeam);
        io("NumTeams", NumTeams);
        io("SeasonEndsOn", SeasonEndsOn);
        io("SeasonNumber", SeasonNumber);
        io("TeamNames", TeamNames);
        io("Teams", Teams);
        io("TemplateName", TemplateName);
    }
};

}  // namespace quorvel
