#pragma once

#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/protocol/idle/kelv_battle_attack.hpp"
#include "shared/protocol/idle/kelv_enums.hpp"

namespace quorvel {

class BinaryIO;
struct KelvGift;

// The Idle numbers that replies carry, each bare: an Int32, or a byte for an attack. A number that names nothing of its
// kind fails the read, since each is later used to look up a table.

namespace EnumSerialization_KelvArtifactID {
KelvArtifactID DeserializeBinary(BinaryIO& reader, int version);
}
namespace EnumSerialization_KelvArtifactRarity {
KelvArtifactRarity DeserializeBinary(BinaryIO& reader, int version);
}
namespace EnumSerialization_KelvPowerType {
KelvPowerType DeserializeBinary(BinaryIO& reader, int version);
}
namespace EnumSerialization_KelvResourceType {
KelvResourceType DeserializeBinary(BinaryIO& reader, int version);
}
/// A battle attack travels as one byte.
namespace EnumSerialization_KelvBattleAttack {
void SerializeBinary(KelvBattleAttack attack, BinaryIO& writer, int version);
KelvBattleAttack DeserializeBinary(BinaryIO& reader, int version);
}  // namespace EnumSerialization_KelvBattleAttack

/// Refuses, with a `FormatError` that says which, a gift that names an artifact, rarity, power or resource that does
/// not exist, before any of it is given.
void CheckGiftNumbers(const KelvGift& gift);

}  // namespace quorvel
