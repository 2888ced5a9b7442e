#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shared/foundation/xml/serialize_helper.hpp"
#include "shared/idle/player/kelv_opponent.hpp"

namespace quorvel {

/// The opponents document of a challenge level: one element per computer opponent, with its id, its starting
/// territories and its lasting player's fields.
namespace KelvOpponentSerialization {

/// Each opponent under an element "p" and its id, in a root "s", as the built-in documents are.
std::string Serialize(const std::vector<KelvOpponent>& opponents);
std::vector<KelvOpponent> Deserialize(std::string_view serialized);
void Go(SerializeHelper h, KelvOpponent& opponent);

}  // namespace KelvOpponentSerialization
}  // namespace quorvel
