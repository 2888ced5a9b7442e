/*
 * Gathers the answers to requests for lists of games and tournaments, from the player's own to
 * open, favourite and shared ones. The records are plain data, and each passes its members by name
 * to an io object through Fields. Paged answers hold one page of entries beside the total over all
 * pages, so the size of the vector must not be taken for the total. Two records also make text
 * from their own members, without changing them.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/model/game/game_enums.hpp"
#include "shared/protocol/games/game_info.hpp"
#include "shared/protocol/progress/toasts.hpp"
#include "shared/protocol/tournaments/tournament_info.hpp"

namespace quorvel {

class BinaryIO;

struct MyGamesReturn {
    std::vector<GameInfo> Games;  ///< One page.
    bool MissingArchivedGames = false;
    int NumResults = 0;                   ///< On all pages.
    std::optional<GameInfo> OpenGameOpt;  ///< One that the server suggests.
    std::optional<TournamentInfo> OpenTournamentOpt;
    DateTime ServerTime;
    // The type is qualified because the member has the same name and hides it inside this struct.
    std::optional<quorvel::Toasts> Toasts;
    int TournamentInvitesWaiting = 0;

    void Fields(auto& io) {
        io("Games", Games);
        io("MissingArchivedGames", MissingArchivedGames);
        io("NumResults", NumResults);
        io("OpenGameOpt", OpenGameOpt);
        io("OpenTournamentOpt", OpenTournamentOpt);
        io("ServerTime", ServerTime);
        io("Toasts", Toasts);
        io("TournamentInvitesWaiting", TournamentInvitesWaiting);
    }
};

struct MyTournamentsReturn {
    int NumResults = 0;  ///< On all pages.
    std::vector<TournamentInfo> OpenTournaments;
    DateTime ServerTime;
    std::vector<TournamentInfo> Tournaments;  ///< One page.

    void Fields(auto& io) {
        io("NumResults", NumResults);
        io("OpenTournaments", OpenTournaments);
        io("ServerTime", ServerTime);
        io("Tournaments", Tournaments);
    }
};

struct GetOpenGamesResult {
    int BootPercentage = 0;  ///< The reader's.
    std::vector<GameInfo> Games;
    // When this is 0, GamesSkippedMessageOpt returns nothing, whatever the boot rate.
    int GamesSkippedDueToBootPrereq = 0;

    /// Tells the player when their boot rate is why games are missing.
    std::optional<std::string> GamesSkippedMessageOpt() const;

    void Fields(auto& io) {
        io("BootPercentage", BootPercentage);
        io("Games", Games);
        io("GamesSkippedDueToBootPrereq", GamesSkippedDueToBootPrereq);
    }
};

struct GetFavoriteGamesReturn {
    Dictionary<GameIDType, std::string> AllGames;  ///< Their names.
    // Holds IDs only; the text for each is looked up in AllGames.
    HashSet<GameIDType> FavoriteGames;

    void Fields(auto& io) {
        io("AllGames", AllGames);
        io("FavoriteGames", FavoriteGames);
    }
};

struct GetFavoriteTournamentsReturn {
    Dictionary<int, std::string> AllTournaments;  ///< Their names.
    // IDs of the same type as the keys of AllTournaments, which gives the names.
    HashSet<int> FavoriteTournaments;
    // Keyed separately from the names, so a lookup must allow for a tournament that has no entry
    // here.
    Dictionary<int, int> TournamentPlaces;

    void Fields(auto& io) {
        io("AllTournaments", AllTournaments);
        io("FavoriteTournaments", FavoriteTournaments);
        io("TournamentPlaces", TournamentPlaces);
    }
};

/// A game that the reader shares with another player.
struct CommonGame {
    DateTime DateCreated;
    GameIDType GameID;
    std::string GameName;
    // Repeats matter: TeamMakeup counts how often each team occurs, so two of one team and two of
    // another give "2v2". An empty list gives empty text.
    std::vector<TeamIDType> TeamIDs;  ///< One for each player.
    GamePlayerState YourState = GamePlayerState::Invited;

    /// "1v1", "5 player FFA", "3v3v3"
    std::string TeamMakeup() const;
    // Looks up the caption for YourState on each call, so it follows a change of that member.
    std::string YourStateFriendly() const;

    void Fields(auto& io) {
        io("DateCreated", DateCreated);
        io("GameID", GameID);
        io("GameName", GameName);
        io("TeamIDs", TeamIDs);
        io("YourState", YourState);
    }
};

struct CommonGamesReturn {
    std::vector<CommonGame> CommonGames;
    std::string PlayerName;
    int ProfileToken = 0;

    void Fields(auto& io) {
        io("CommonGames", CommonGames);
        io("PlayerName", PlayerName);
        io("ProfileToken", ProfileToken);
    }
};

}  // namespace quorvel
