#include "shared/idle/saves/kelv_enum_serialization.hpp"

#include <cstdint>

#include <fmt/format.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "shared/protocol/idle/kelv_sync_records.hpp"

namespace quorvel {
namespace {

template <class Enum>
Enum Checked(int number, bool (*known)(int), std::string_view kind) {
    if (!known(number)) {
        throw FormatError(fmt::format("There is no {} {}", kind, number));
    }
    return static_cast<Enum>(number);
}

bool IsResourceNumber(int number) {
    return KelvResource::TryGet(static_cast<KelvResourceType>(number)) != nullptr;
}

}  // namespace

KelvArtifactID EnumSerialization_KelvArtifactID::DeserializeBinary(BinaryIO& reader, int /*version*/) {
    return Checked<KelvArtifactID>(reader.Read<std::int32_t>(), IsArtifactKind, "artifact");
}

KelvArtifactRarity EnumSerialization_KelvArtifactRarity::DeserializeBinary(BinaryIO& reader, int /*version*/) {
    return Checked<KelvArtifactRarity>(reader.Read<std::int32_t>(), IsArtifactRarity, "rarity");
}

KelvPowerType EnumSerialization_KelvPowerType::DeserializeBinary(BinaryIO& reader, int /*version*/) {
    return Checked<KelvPowerType>(reader.Read<std::int32_t>(), KelvPower::IsPowerType, "power");
}

KelvResourceType EnumSerialization_KelvResourceType::DeserializeBinary(BinaryIO& reader, int /*version*/) {
    return Checked<KelvResourceType>(reader.Read<std::int32_t>(), IsResourceNumber, "resource");
}

void EnumSerialization_KelvBattleAttack::SerializeBinary(KelvBattleAttack attack, BinaryIO& writer, int /*version*/) {
    auto byte = static_cast<std::uint8_t>(attack);
    writer.Bare(byte);
}

KelvBattleAttack EnumSerialization_KelvBattleAttack::DeserializeBinary(BinaryIO& reader, int /*version*/) {
    std::uint8_t byte = 0;
    reader.Bare(byte);
    return Checked<KelvBattleAttack>(
        byte,
        [](int number) {
            return number >= static_cast<int>(KelvBattleAttack::RandomTerritories) &&
                   number <= static_cast<int>(KelvBattleAttack::SmelterCrafters);
        },
        "battle attack");
}

void CheckGiftNumbers(const KelvGift& gift) {
    const std::string what = fmt::format("Gift {}: ", gift.GiftID);
    for (const KelvGiftArtifact& artifact : gift.ArtifactsOpt.value_or(std::vector<KelvGiftArtifact>{})) {
        if (artifact.ID && !IsArtifactKind(static_cast<int>(*artifact.ID))) {
            throw FormatError(fmt::format("{}there is no artifact {}", what, static_cast<int>(*artifact.ID)));
        }
        if (artifact.Rarity && !IsArtifactRarity(static_cast<int>(*artifact.Rarity))) {
            throw FormatError(fmt::format("{}there is no rarity {}", what, static_cast<int>(*artifact.Rarity)));
        }
    }
    for (const KelvPowerType power : gift.PowersOpt.value_or(std::vector<KelvPowerType>{})) {
        if (!KelvPower::IsPowerType(static_cast<int>(power))) {
            throw FormatError(fmt::format("{}there is no power {}", what, static_cast<int>(power)));
        }
    }
    if (gift.ResourcesOpt) {
        for (const auto& [resource, amount] : *gift.ResourcesOpt) {
            if (!IsResourceNumber(static_cast<int>(resource))) {
                throw FormatError(fmt::format("{}there is no resource {}", what, static_cast<int>(resource)));
            }
        }
    }
}

}  // namespace quorvel
