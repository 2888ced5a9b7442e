#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// What a link names inside the game, read without opening anything: `ParseUrl` turns each destination into the
/// action that opens it. The host plays no part, so the same rules serve the web site's addresses and relative ones.
namespace quorvel::LinkReading {

enum class Place {
    IdleMode,
    ClanWarTerritoryNews,  ///< `ID` the war, `Second` the territory
    ClanWarFinalRanks,     ///< `ID` the war
    ClanWarTimeslot,       ///< `ID` the time slot
    ClanWarSeason,         ///< `ID` the war
    ClanWar,               ///< the current season
    ClanWars,
    PlayerSearch,
    InAppNotifications,
    Discussion,                ///< `ID` the discussion, `Second` the offset of its first post
    FullProfile,               ///< `ID` the player
    MapOfTheWeek,              ///< `ID` the week
    MapPage,                   ///< `ID` the map family
    MultiPlayerGame,           ///< `ID` the game, `Text` what the game's log says opened it
    Level,                     ///< `ID` the level, started
    LevelDetails,              ///< `ID` the level
    Template,                  ///< `ID` the template, `SinglePlayer` as the link says
    MapPreview,                ///< `ID` the map
    CreateGame,                ///< `SinglePlayer` set; `ID` the map when `HasID`
    EditLevel,                 ///< `ID` the level
    PublishLevel,              ///< `ID` the level
    TournamentCustomScenario,  ///< `ID` the tournament
    SavedGame,                 ///< `ID` the level when `HasID`, else the custom game
    ServerSavedGame,           ///< `ID` the saved game's number
    AutoGame,                  ///< `Text` the auto game's id
    Tournament,                ///< `ID` the tournament
    Tournaments,
    MapDesigner,
    ChatRoom,
    SearchPrivateDiscussions,  ///< `ID` the player; only for a player who is signed in
    Clan,                      ///< `ID` the clan
    Ladder,                    ///< `ID` the ladder
};

/// Who has no name yet is asked for one before some places open, with one of two messages.
enum class NameCheck { None, MultiPlayer, CommunityLevels };

struct Destination {
    Place Opens = Place::IdleMode;
    int ID = 0;
    int Second = 0;
    /// Whether a saved game names its level, and a new game its map.
    bool HasID = true;
    std::optional<bool> SinglePlayer;
    std::string Text;
    NameCheck AsksForName = NameCheck::None;

    bool operator==(const Destination&) const = default;
};

struct ReadLink {
    /// The path's places first, in the order of its rules, then those of the query's items in their order.
    std::vector<Destination> Opens;
    /// The values of the query's items whose keys mean nothing here.
    std::vector<std::string> Unhandled;
};

/// A malformed link only yields fewer destinations.
ReadLink Read(std::string_view url);

/// A link that the system handed to the game, in its own short form ("quorvel://game?id=5", "…://level?id=5"): the
/// game or level, or nothing when its id is no number. Any other link is not of that form.
std::optional<std::vector<Destination>> ReadAppLink(std::string_view url);

}  // namespace quorvel::LinkReading
