#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/xml/serialize_helper.hpp"

namespace quorvel {

class KelvPlayer;

/// The player document: the lasting Idle progress of one person, root element "h". Writing a player and reading it
/// back is also how a deep copy is made.
namespace KelvPlayerSerialization {

inline constexpr std::size_t MaxDocumentSize = 8 * 1024 * 1024;

std::string Serialize(const KelvPlayer& player);
/// With an account, a player of another account is refused and one of none becomes the account's.
std::unique_ptr<KelvPlayer> Deserialize(std::string_view text, std::optional<PlayerIDType> assertPlayerOpt);
void Go(SerializeHelper h, KelvPlayer& player);
/// Throws `FormatError` for a player whose values break what play assumes: negative points, or a speed or discount
/// of 100% or more. Every reading of a player document runs it.
void CheckPlayable(const KelvPlayer& player);

}  // namespace KelvPlayerSerialization
}  // namespace quorvel
