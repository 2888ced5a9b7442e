/*
 * Carries the answers that open a game or refresh an open one, chat and player records included.
 * The refresh may come without the game itself, while the opening answer has it as a plain member.
 * Both pass their members by name to an io object through Fields, so a new member must be added
 * there too or it is not carried.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/protocol/games/game_message.hpp"
#include "shared/protocol/progress/toasts.hpp"

namespace quorvel {

class BinaryIO;
// A forward declaration is enough for the shared_ptr below; code that reads the settings needs the
// full class.
class GameSettings;

/// The answer to a refresh of an open game.
struct GameDetailsAndChat {
    std::optional<std::vector<GameMessage>> Chat;
    std::optional<GameZk> GameDetails;  ///< Absent when only chat was asked for.
    std::optional<Dictionary<ModIDType, std::string>> PlayerModDataOpt;
    std::vector<GamePlayerPlayer> PlayerReferences;

    void Fields(auto& io) {
        io("Chat", Chat);
        io("GameDetails", GameDetails);
        io("PlayerModDataOpt", PlayerModDataOpt);
        io("PlayerReferences", PlayerReferences);
    }
};

/// Everything that is needed to open a game, but its map.
struct GameLinksReturn {
    std::optional<std::vector<GameMessage>> Chat;
    GameZk GameDetails;
    bool HasAnyChat = false;
    std::vector<Mod> Mods;
    std::optional<Dictionary<ModIDType, std::string>> PlayerModDataOpt;
    std::vector<GamePlayerPlayer> PlayerReferences;
    // Shared and const: several holders can keep one settings object, and none can change it
    // through this pointer.
    std::shared_ptr<const GameSettings> Settings;
    std::optional<Toasts> ToastsOpt;

    void Fields(auto& io) {
        io("Chat", Chat);
        io("GameDetails", GameDetails);
        io("HasAnyChat", HasAnyChat);
        io("Mods", Mods);
        io("PlayerModDataOpt", PlayerModDataOpt);
        io("PlayerReferences", PlayerReferences);
        io("Settings", Settings);
        io("ToastsOpt", ToastsOpt);
    }
};

}  // namespace quorvel
