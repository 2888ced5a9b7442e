#pragma once

#include <optional>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/model/game/game_color.hpp"

/// The colours in which a player has chosen to see others in a game, on this device only, in the signed-in player's
/// storage: "LocalColor_" and the game's id, holding "1234=7|5678=120" (each player's id and colour index).
namespace quorvel::LocalColorsPersistence {

/// None when the game has never been recoloured. Items that cannot be read are skipped.
std::optional<Dictionary<PlayerIDType, GameColor>> TryStorage(GameIDType gameID);
Dictionary<PlayerIDType, GameColor> Storage(GameIDType gameID);
/// Replaces what is stored for the game.
void Save(GameIDType gameID, const Dictionary<PlayerIDType, GameColor>& colors);
/// Sets one player's colour and keeps the others'.
void Save(GameIDType gameID, PlayerIDType playerID, GameColor color);

}  // namespace quorvel::LocalColorsPersistence
