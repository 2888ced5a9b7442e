#include <gmock/gmock.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/idle/saves/kelv_enum_serialization.hpp"
#include "shared/protocol/idle/kelv_sync_records.hpp"

// The Idle numbers of the server's replies and gifts: read bare, and refused when they name nothing.

namespace quorvel {
namespace {

/// Reads one little-endian Int32, as the reply holds it.
template <class Read>
auto ReadOne(std::int32_t number, Read read) {
    const auto bits = static_cast<std::uint32_t>(number);
    const Bytes bytes{static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                      static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
    BinaryIO reader = BinaryIO::Reader(bytes);
    return read(reader, 1);
}

TEST(IdleEnumSerialization, EachReaderTakesAnInt32AndRefusesWhatIsNotThere) {
    EXPECT_EQ(ReadOne(3, EnumSerialization_KelvPowerType::DeserializeBinary), KelvPowerType::SuperchargeMine5m);
    EXPECT_EQ(ReadOne(6, EnumSerialization_KelvArtifactRarity::DeserializeBinary), KelvArtifactRarity::Insane);
    EXPECT_EQ(ReadOne(30, EnumSerialization_KelvArtifactID::DeserializeBinary), KelvArtifactID::AllCachesIncreased);
    EXPECT_EQ(ReadOne(246, EnumSerialization_KelvResourceType::DeserializeBinary), KelvResourceType::RoboticArm);
    EXPECT_THROW(ReadOne(10, EnumSerialization_KelvPowerType::DeserializeBinary), FormatError);
    EXPECT_THROW(ReadOne(0, EnumSerialization_KelvPowerType::DeserializeBinary), FormatError);
    EXPECT_THROW(ReadOne(7, EnumSerialization_KelvArtifactRarity::DeserializeBinary), FormatError);
    EXPECT_THROW(ReadOne(-1, EnumSerialization_KelvArtifactRarity::DeserializeBinary), FormatError);
    EXPECT_THROW(ReadOne(17, EnumSerialization_KelvArtifactID::DeserializeBinary), FormatError);
    EXPECT_THROW(ReadOne(24, EnumSerialization_KelvResourceType::DeserializeBinary), FormatError);
    EXPECT_THROW(ReadOne(247, EnumSerialization_KelvResourceType::DeserializeBinary), FormatError);
}

TEST(IdleEnumSerialization, ABattleAttackIsOneByte) {
    BinaryIO writer = BinaryIO::Writer();
    EnumSerialization_KelvBattleAttack::SerializeBinary(KelvBattleAttack::Mines, writer, 1);
    const Bytes bytes = writer.TakeBytes();
    EXPECT_EQ(bytes, Bytes{8});
    BinaryIO reader = BinaryIO::Reader(bytes);
    EXPECT_EQ(EnumSerialization_KelvBattleAttack::DeserializeBinary(reader, 1), KelvBattleAttack::Mines);
    for (const std::uint8_t wrong : {0, 10, 255}) {
        const Bytes bad{wrong};
        BinaryIO badReader = BinaryIO::Reader(bad);
        EXPECT_THROW(EnumSerialization_KelvBattleAttack::DeserializeBinary(badReader, 1), FormatError) << int(wrong);
    }
}

TEST(IdleEnumSerialization, AGiftThatNamesNothingIsRefusedWhole) {
    KelvGift gift{.GiftID = 4};
    gift.ArtifactsOpt = std::vector<KelvGiftArtifact>{{}, {KelvArtifactID::CraftDouble, KelvArtifactRarity::Epic}};
    gift.PowersOpt = std::vector<KelvPowerType>{KelvPowerType::FreeCache};
    gift.ResourcesOpt = Dictionary<KelvResourceType, double>{{KelvResourceType::Gold, 5}};
    EXPECT_NO_THROW(CheckGiftNumbers(gift));
    const auto refused = [&](const std::function<void(KelvGift&)>& spoil) {
        KelvGift copy = gift;
        spoil(copy);
        try {
            CheckGiftNumbers(copy);
        } catch (const FormatError& error) {
            return std::string(error.what());
        }
        return std::string();
    };
    EXPECT_EQ(refused([](KelvGift& g) { g.PowersOpt->push_back(static_cast<KelvPowerType>(99)); }),
              "Gift 4: there is no power 99");
    EXPECT_EQ(refused([](KelvGift& g) { (*g.ArtifactsOpt)[0].Rarity = static_cast<KelvArtifactRarity>(9); }),
              "Gift 4: there is no rarity 9");
    EXPECT_EQ(refused([](KelvGift& g) { (*g.ArtifactsOpt)[0].ID = static_cast<KelvArtifactID>(1000); }),
              "Gift 4: there is no artifact 1000");
    EXPECT_EQ(refused([](KelvGift& g) { (*g.ResourcesOpt)[static_cast<KelvResourceType>(99)] = 1; }),
              "Gift 4: there is no resource 99");
}

}  // namespace
}  // namespace quorvel
