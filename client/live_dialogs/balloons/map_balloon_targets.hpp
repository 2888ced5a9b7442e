#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/live_dialogs/balloons/sp_balloon.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class GameStanding;
class LiveVM;
class MapRenderRoot;

/// What a game's screen hands over for its balloons to find their targets.
struct BalloonScreenParts {
    MapRenderRoot* Map = nullptr;
    engine::Object* Container = nullptr;
    /// The level, which decides which territory stands for the player's land.
    TemplateIDType TemplateID;
    /// The control that a control target stands for, or null while it is not there.
    std::function<engine::Object*(BalloonPointAt)> ControlOf;
    /// The standing on the map and the viewer, for the player's and the neutral land.
    std::function<const GameStanding*()> Displaying;
    PlayerIDType Us;
    std::function<void()> CloseGame;
    /// A level's intro has opened (true) or gone (false).
    std::function<void(bool)> IntroShown;
};

/// Where a rectangle of the map (world units) shows on the canvas; the drawing's bounds go with it.
BalloonPointAtInfo WorldPositionToCanvas(MapRenderRoot& map, const engine::Rect& world,
                                         std::optional<RectangleVM> svgOpt);

/// Finds territories and the bonus link by their names on the tutorials' maps, and follows them as the camera moves.
BalloonHost MapBalloonHost(BalloonScreenParts parts);

/// What a game's screen does once, before `MapLoaded`, for the balloons of its level; `BalloonHosts::Detach` undoes
/// it when the game closes.
void InstallBalloons(LiveVM& root, BalloonScreenParts parts);

/// The territory that a map target points at, on the tutorials' maps. Throws for a target that is not on the map.
std::string TargetTerritoryName(BalloonPointAt pointAt, TemplateIDType templateID);
/// The territories that the target lights up.
std::vector<TerritoryIDType> TerritoriesToHighlight(BalloonPointAt pointAt, const MapDetails& map,
                                                    const GameStanding* displaying, PlayerIDType us);

}  // namespace quorvel
