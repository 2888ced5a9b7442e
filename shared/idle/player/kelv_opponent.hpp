#pragma once

#include <memory>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/records/fields.hpp"
#include "shared/idle/player/kelv_player_forms.hpp"

namespace quorvel {

class KelvPlayer;

/// A computer opponent of a level, with its own lasting profile.
struct KelvOpponent {
    PlayerIDType PlayerID;
    std::shared_ptr<KelvPlayer> Player;
    HashSet<TerritoryIDType> StartingTerritories;

    /// Its own fields; its player's stand on the same element after them, and one "PlayerID" serves both.
    void Fields(auto& io) {
        io("PlayerID", PlayerID, XmlWith(&KelvXml::PlayerNumber));
        io("StartingTerritories", StartingTerritories, XmlWith(&KelvXml::Territories));
    }
};

}  // namespace quorvel
