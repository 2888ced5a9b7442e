#pragma once

#include <optional>
#include <string>

#include "shared/model/game/game_color.hpp"
#include "shared/model/game/game_player.hpp"

namespace quorvel {

/// What games, templates, clans and maps say about a player they name.
struct PlayerInfo2 {
    std::string Name;
    int Tag = 0;           ///< Tells players of the same name apart.
    int ProfileIncre = 0;  ///< The revision of the profile photo; 0 when there is none.
    int ProfileToken = 0;
    bool Reserved = false;
    int Level = 0;
    std::optional<ClanPlayerInfo> ClanOpt;
    std::optional<GameColor> ColorOpt;

    void Fields(auto& io) {
        io("ClanOpt", ClanOpt);
        io("ColorOpt", ColorOpt);
        io("Reserved", Reserved);
        io("Level", Level);
        io("Name", Name);
        io("ProfileIncre", ProfileIncre);
        io("ProfileToken", ProfileToken);
        io("Tag", Tag);
    }
    bool operator==(const PlayerInfo2&) const = default;
};

}  // namespace quorvel
