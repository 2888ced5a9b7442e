#pragma once

#include <memory>
#include <optional>

#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class ServerGameSP;

/// A game hosted on the device. Its screen shares it with replies that may outlive the screen.
using LocalGamePtr = std::shared_ptr<ServerGameSP>;

/// The player at the device: the first who is no AI, whether still playing or not.
std::optional<PlayerIDType> HumanOf(const ServerGameSP& game);
bool HumanHasWon(const ServerGameSP& game);

/// The range of game ids that the server leaves to devices.
namespace SPEIdentity {

inline constexpr int MinIdentity = 111;
inline constexpr int MaxIdentity = 999'999;

constexpr bool IsSinglePlayer(GameIDType gameID) {
    return gameID.GetValue() >= MinIdentity && gameID.GetValue() <= MaxIdentity;
}

/// Counts on from run to run, for all the device's players together.
GameIDType NextGameID();

}  // namespace SPEIdentity
}  // namespace quorvel
