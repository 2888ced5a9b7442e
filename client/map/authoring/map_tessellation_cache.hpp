#pragma once

#include <functional>
#include <memory>

#include "client/map/vision/format/vantor_custom_vision.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/protocol/map_design/map_design_metadata.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

/// Visions of maps that are still being designed, for which the server has none. They are made on the device and
/// kept there for each revision.
namespace quorvel::MapTessellationCache {

/// Is not called when the vision cannot be had: a failed download shows a dialog, and other failures are thrown.
using Continuation = std::function<void(std::shared_ptr<const VantorCustomVision>)>;

/// Gives the stored vision at once, or else makes and stores one.
void PromptToMake(StackRef stack, std::shared_ptr<const MapDetails> map, MapDesignMetadata metadata, bool is3d,
                  Continuation cont);
/// Downloads the map's drawing commands and background pictures, and tessellates them.
void Make(StackRef stack, std::shared_ptr<const MapDetails> map, MapDesignMetadata metadata, bool is3d,
          Continuation cont);
/// For a game: the stored vision of the given kind, or else one made from the drawing as the server serves it to
/// every player, in 3-D with the design data that the server gives for it. Exactly one of the callbacks runs.
void MakeForPlay(StackRef stack, std::shared_ptr<const MapDetails> map, MapVisionType type, Continuation cont,
                 std::function<void(const ServerException&)> failure);
void ClearCache(const MapDetails& map, bool is3d);

MapVisionType VisionType(bool is3d);

}  // namespace quorvel::MapTessellationCache
