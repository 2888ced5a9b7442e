/*
 * Prints a listed player and turns two kinds of listing into the `PlayerInfo2` that a row shows,
 * through one shared template.
 */
#include "shared/protocol/players/player_summaries.hpp"

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"

namespace quorvel {

std::string PlayerInfo::ToString() const {
    return fmt::format("PlayerID={}, Name={}", PlayerID, Name);
}

namespace {

// `Listed` needs only members of these names, not a common base. Unlike `Player::InfoWithoutClan`,
// this fills in the clan.
template <class Listed>
PlayerInfo2 RowInfoOf(const Listed& player) {
    return {.Name = player.Name,
            .Tag = player.Tag,
            .ProfileToken = player.ProfileToken,
            .Reserved = player.Reserved,
            .Level = player.Level,
            .ClanOpt = player.ClanOpt,
            .ColorOpt = player.Color};
}

}  // namespace

PlayerInfo2 RowInfo(const PlayerInfo& player) {
    return RowInfoOf(player);
}

PlayerInfo2 RowInfo(const PlayerSearchResult& player) {
    return RowInfoOf(player);
}

}  // namespace quorvel
