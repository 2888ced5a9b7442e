#pragma once

#include <functional>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {

namespace engine {
class Image;
}
struct Thumbnail;

/// Shows a map's small fogged picture: the one that ships with the game, or else the server's. The image keeps its
/// placeholder when neither can be had, and nothing happens once it is gone.
/// `shown` runs once the picture is on the image.
void ShowFogMapImage(engine::Image& image, MapIDType mapID, int visionRevision, std::function<void()> shown = {});
/// A game's picture in the lists: its board at the turn that `thumbnail` names, which the server paints for a game
/// whose board gives nothing away. The map's fogged picture shows where the game has none, or none yet.
void ShowGameImage(engine::Image& image, const Thumbnail& thumbnail, MapIDType mapID, int visionRevision);
/// The same for the map's large picture, as a map's or a level's page shows it; for a map that has none, the picture
/// is drawn from the map's drawing.
void ShowBigMapImage(engine::Image& image, MapIDType mapID, int mapRevision);
/// The picture of where one distribution mode of a map hands out territories: the server's, or else the one that
/// ships with the game. `missing` runs when there is neither, as for a mode that a player's map added. A picture
/// that comes once `stillWanted` says no, because another was asked for meanwhile, is dropped.
void ShowDistributionImage(engine::Image& image, MapIDType mapID, int visionRevision, DistributionIDType mode,
                           std::function<void()> missing, std::function<bool()> stillWanted = {});

}  // namespace quorvel
