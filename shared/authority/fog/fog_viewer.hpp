#pragma once

#include <optional>

#include "shared/model/game/game_zk.hpp"
#include "shared/model/standing/game_standing.hpp"

namespace quorvel {

class GameOrderPlayCard;

/// What a game's fog shows of the territories that border a player's own, and of those beyond.
struct FogReach {
    StandingFogLevel Adjacent;
    StandingFogLevel Distant;
};
FogReach FogReachOf(GameFogLevel fog);

/// One pair of eyes on a game, and the rules of what they see. The standings that it is asked about are free of fog.
class FogViewer {
public:
    /// Anyone without a seat is a spectator. The game must be linked to its settings and map, and outlive this.
    /// A finished game shows everything, unless it is being watched again with `finishedGamesHaveFog`.
    FogViewer(const GameZk& game, std::optional<PlayerIDType> playerID, bool finishedGamesHaveFog = false);

    const GameZk& Game() const { return _game; }
    const GameSettings& Settings() const { return _settings; }
    const MapDetails& Map() const { return _map; }
    /// Nothing for a spectator.
    std::optional<PlayerIDType> PlayerID() const { return _playerID; }

    /// Whether that is the viewer or a teammate.
    bool IsAlly(PlayerIDType playerID) const;
    bool IsSpyingOn(PlayerIDType playerID, const GameStanding& standing) const;

    StandingFogLevel FogLevelForSpot(TerritoryIDType territoryID, const GameStanding& standing) const;
    bool SeesArmies(TerritoryIDType territoryID, const GameStanding& standing) const;
    /// The standing is that before the play. A card that stays in effect needs none.
    bool SeesCardPlay(const GameOrderPlayCard& play, const GameStanding* standingOpt) const;

    // Copies with what the viewer may not see taken out.
    TerritoryStanding FogTerritory(TerritoryIDType territoryID, const GameStanding& standing) const;
    GameStanding FogStanding(const GameStanding& standing) const;
    Dictionary<PlayerIDType, ResourceAmounts> FogResources(const GameStanding& standing) const;

private:
    StandingFogLevel FogLevelOf(const TerritoryStanding& territory, const GameStanding& standing) const;
    bool IsRevealedByCard(const TerritoryStanding& territory, const GameStanding& standing) const;
    bool IsAdjacentTo(TerritoryIDType territoryID, const GameStanding& standing) const;

    const GameZk& _game;
    const GameSettings& _settings;
    const MapDetails& _map;
    std::optional<PlayerIDType> _playerID;
    std::vector<PlayerIDType> _allies;
    bool _fogHasLifted;
};

}  // namespace quorvel
