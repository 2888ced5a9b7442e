#include <gmock/gmock.h>

#include "shared/foundation/time/clock.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/saves/kelv_opponent_xml.hpp"

namespace quorvel {
namespace {

TEST(IdleOpponentXml, OpponentsReadInOrderEachWithItsOwnPlayer) {
    const ManualClock clock;
    std::vector<KelvOpponent> written;
    for (const int id : {-1000, -1003}) {
        auto player = std::shared_ptr<KelvPlayer>(KelvPlayer::Create(std::nullopt));
        player->AP[KelvAPType::AutoConquer] = KelvAP{.Value = 0.5};
        written.push_back({PlayerIDType(id), player, {TerritoryIDType(4), TerritoryIDType(9)}});
    }
    const std::string text = KelvOpponentSerialization::Serialize(written);
    EXPECT_THAT(text, testing::StartsWith(R"(<s><p-1000 PlayerID="-1000" StartingTerritories="4,9" CreatedDate=")"));
    const std::vector<KelvOpponent> read = KelvOpponentSerialization::Deserialize(text);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[1].PlayerID, PlayerIDType(-1003));
    EXPECT_EQ(read[1].Player->PlayerID, PlayerIDType(-1003)) << "one id serves both";
    EXPECT_NE(read[0].Player, read[1].Player);
    EXPECT_EQ(read[0].Player->GetAdvancementValue(KelvAPType::AutoConquer), 0.5);
    EXPECT_EQ(read[0].StartingTerritories.size(), 2);

    EXPECT_TRUE(KelvOpponentSerialization::Deserialize("<s/>").empty());
    const auto renamed = KelvOpponentSerialization::Deserialize(
        R"(<x><anything PlayerID="-1000" StartingTerritories=",,5,5" CreatedDate="0" AvailableAP="0" TotalAPEarned="0")"
        R"( TotalSessionAge="0"><Levels/><AP/><OreAP/><Powers/></anything></x>)");
    ASSERT_EQ(renamed.size(), 1);
    EXPECT_EQ(renamed[0].StartingTerritories.size(), 1);
    EXPECT_THROW(KelvOpponentSerialization::Deserialize(R"(<s><p StartingTerritories="1"/></s>)"), std::exception);
}

}  // namespace
}  // namespace quorvel
