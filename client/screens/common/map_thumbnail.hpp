#pragma once

#include <functional>
#include <memory>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {

namespace engine {
class Image;
class Texture;
}  // namespace engine
struct MapDetails;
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
/// Fetches the picture of the territories that a distribution mode hands out on a map, and hands it to `got`, or
/// null when there is none: the game ships them for its own maps, and the server paints none for a map that a player
/// made. The caller binds `got` to what it shows the picture on.
void FetchDistributionPicture(const MapDetails& map, DistributionIDType mode,
                              std::function<void(std::shared_ptr<const engine::Texture>)> got);

}  // namespace quorvel
