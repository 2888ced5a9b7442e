#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/model/cards/player_cards.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/map/thumbnail.hpp"

namespace quorvel {

class GameSettings;
struct MapDetails;
struct TeammateOrders;
class TerritoryBorders;

/// The data of a `GameZk`, apart so that copying a game need not list it.
struct GameRecord {
    GameIDType ID;
    GameState State = GameState::WaitingForPlayers;
    /// Every seat, those declined or removed too. Adding one invalidates references to the others.
    Dictionary<PlayerIDType, GamePlayer> Players;
    std::vector<GameOpenSeat> OpenSeats;
    DateTime OpenSeatExpirationDate;
    /// The fixed order of a game whose moves follow `NoLuckCycle`.
    std::optional<std::vector<PlayerIDType>> MoveOrderOpt;
    /// Each player's resources as the viewer may see them. It does not travel.
    std::optional<Dictionary<PlayerIDType, ResourceAmounts>> ResourcesForShims;
    Dictionary<PlayerIDType, DateTime> VotedToEndGame;
    Dictionary<ModIDType, std::string> PublicModDataSerialized;
    /// The server's clock when it produced this record.
    DateTime ServerTime;
    DateTime Started;
    DateTime StartedDistribution;
    DateTime LastTurnTime;
    /// Turns played so far.
    int NumberOfTurns = 0;
    int LastTurnRevision = 0;

protected:
    std::shared_ptr<const GameSettings> _linkedSettings;
    std::shared_ptr<const MapDetails> _linkedMap;
    /// The linked map's borders laid out for lookups, or null where the map's ids do not allow it.
    std::shared_ptr<const TerritoryBorders> _borders;
};

/// One game: its seats and progress, linked to the settings and map it is played with. A copy has seats of its own
/// and shares the links.
class GameZk : public GameRecord {
public:
    static constexpr std::string_view ThumbnailPath = "Data/Thumbs/Games/";
    static constexpr int MyGamesImageWidth = 140;
    static constexpr int MyGamesImageHeight = 80;

    GameZk() = default;
    GameZk(const GameZk& other);
    GameZk(GameZk&& other) noexcept;
    GameZk& operator=(const GameZk& other);
    GameZk& operator=(GameZk&& other) noexcept;

    /// Link the settings first: the map is checked against them. A linked map no longer changes.
    void LinkSettings(std::shared_ptr<const GameSettings> settings);
    void LinkMap(std::shared_ptr<const MapDetails> map);
    const GameSettings& LinkedSettings() const { return *SharedSettings(); }
    const MapDetails& LinkedMap() const { return *SharedMap(); }
    const std::shared_ptr<const GameSettings>& SharedSettings() const;
    const std::shared_ptr<const MapDetails>& SharedMap() const;
    /// `LinkedMap().Territories.at(from).ConnectsTo(to)`, without reaching the territory's record.
    bool Connects(TerritoryIDType from, TerritoryIDType to) const;

    // Players and teams.
    GamePlayer& AddPlayer(GamePlayer player);
    /// Makes this game the `Parent` of every seat, for code that has filled `Players` directly.
    void AdoptPlayers();
    std::vector<const GamePlayer*> PlayersOfState(GamePlayerState state) const;
    std::vector<GamePlayer*> PlayersOfState(GamePlayerState state);
    std::vector<const GamePlayer*> PlayingPlayers() const { return PlayersOfState(GamePlayerState::Playing); }
    std::vector<GamePlayer*> PlayingPlayers() { return PlayersOfState(GamePlayerState::Playing); }
    /// Every player is their own teammate; the neutral player is nobody's.
    bool AreTeammates(PlayerIDType playerID1, PlayerIDType playerID2) const;
    /// Lone players first, by id, then the teams by number. Seats removed at the lobby are left out.
    std::vector<std::vector<const GamePlayer*>> GetTeams() const;
    bool IsUnevenTeamGame() const;
    static std::string TeamString(int atStartDivideIntoTeamsOf, std::span<const TeamIDType> teams, bool shortString);

    /// Groups in the order of their first members. Each player without a team is a group, keyed -51, -52 and so on.
    template <class Range>
    static auto GroupByTeam(Range&& players, auto getTeam) {
        Dictionary<TeamIDType, std::vector<std::ranges::range_value_t<Range>>> groups;
        int loneKey = -50;
        for (auto&& player : players) {
            const TeamIDType team = std::invoke(getTeam, player);
            groups[team == NoTeam ? TeamIDType(--loneKey) : team].push_back(player);
        }
        return groups;
    }

    // Turns and time.
    int TurnNumber() const { return NumberOfTurns + 1; }
    /// Counts the picking of territories as a turn.
    int NumberOfLogicalTurns() const;
    /// How long the game has been waiting, or waiting for one seat.
    TimeSpan TurnFor() const;
    TimeSpan TurnFor(const GamePlayer& player) const;
    bool CanBeExportedToYouTube() const { return State == GameState::Finished && NumberOfTurns > 0; }
    bool CanDownloadHistory(bool playerIsAdmin) const { return playerIsAdmin || NumberOfTurns <= 2000; }

    /// What the bonus is worth in this game, which may override the map.
    int BonusValue(BonusIDType bonusID) const;

    // Cards and picks.
    /// The targets of the Spy cards that the player or a teammate has in effect.
    std::vector<PlayerIDType> PlayerIsSpyingOn(PlayerIDType playerID, const GameStanding& standing) const;
    /// The player's cards, pooled with their teammates'.
    PlayerCards CountCards(PlayerIDType playerID, const GameStanding& standing) const;
    /// How many cards must be played or discarded to get down to the limit.
    int MustUseCardFromStanding(PlayerIDType playerID, const GameStanding& standing,
                                int numCardsPlayedByTeammates) const;
    /// The same, counting the cards that teammates have played or discarded in their orders so far.
    int MustUseCard(PlayerIDType playerID, const GameStanding& standing,
                    const std::optional<Dictionary<PlayerIDType, TeammateOrders>>& teammatesOrders) const;
    int MaximumPicks(const GameStanding& standing) const;

    // The lobby.
    std::vector<SlotType> UnfilledSlots() const;
    /// Nothing unless the game has a custom scenario.
    std::optional<SlotType> RandomUnfilledSlot() const;
    /// The base colours, and as many of the reserve as there are seats beyond those.
    std::vector<GameColor> PotentialColors() const;
    std::vector<GameColor> ColorsAvailable() const;
    static int MaxPlayers(const GameSettings& settings, const MapDetails& map, int biggestTeamSize);
    static int MaxTeamSize(const GameSettings& settings, const MapDetails& map);
    static int MaxTeams(const GameSettings& settings, const MapDetails& map);

    // Thumbnails. A game has pictures of its own only while they give nothing away.
    static bool GeneratesUniqueThumbnails(GameState state, GameFogLevel fog, MoveOrderEnum moveOrder,
                                          int numLogicalTurns);
    static std::string ThumbnailDirectory(GameIDType gameID);
    static Thumbnail TurnThumbnail(GameState state, GameFogLevel fogLevel, MapIDType mapID, int turnNumber,
                                   GameIDType gameID, int visionRev, MoveOrderEnum moveOrder, bool autoDist);

    /// In a game with mods the error is a `ScriptError`, so that it is laid at the running mod's door.
    [[noreturn]] void ThrowModError(const std::string& message) const;

    /// The combat roll: how many enemies `numArmies` kill. Luck runs from 0, the expected number, to 1, all dice.
    /// `fast` throws the dice from the fast source, as a turn does once it has taken long to resolve.
    static int Roll(int numArmies, double killPercent, double luckModifier, RoundingModeEnum roundingMode,
                    bool fast = false);

    void Fields(BinaryIO& io);
};

namespace RollSimulator {

/// An estimate, from 0 to 100, of the chance that an attack takes its target.
int PercentChanceOfSuccess(int attackingArmies, int defendingArmies, double offenseKillPercent,
                           double defenseKillPercent, double luckPercent, RoundingModeEnum roundingMode);

}  // namespace RollSimulator
}  // namespace quorvel
