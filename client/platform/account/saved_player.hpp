#pragma once

namespace quorvel {

class SerializeHelper;
struct Player;

namespace SignInPersistence {

/// The part of a player's record that is kept on the device, in both directions.
void SerializePlayer(SerializeHelper h, Player& player);

}  // namespace SignInPersistence
}  // namespace quorvel
