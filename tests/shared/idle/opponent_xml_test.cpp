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
    EXPECT_EQ(text,
              R"(<s><p-1000 PlayerID="-1000" StartingTerritories="4,9" CreatedDate="1717243200000" AvailableAP="0" )"
              R"(TotalAPEarned="0" TotalSessionAge="0" ChallengeLevelsDefeated="" APResets="0" TotalBP="0" )"
              R"(Rewards="" SuperpowersEnabled="0" SAAdditionalArtifacts="0" SAAdditionalAP="0" SAFasterDigging="0" )"
              R"(SAStartingAP="0"><Levels/><AP><di __k="27" Value="0.5" TimesUpgraded="0" APSpentToUnlock="0" )"
              R"(TotalAPSpentUpgrading="0" DateUnlocked="-62135596800000" LastDateUpgraded="-62135596800000"/></AP>)"
              R"(<OreAP/><Powers/><UnequippedArtifacts/><BattlesWon/><ClanRewards/><EquippedArtifacts><r ID="0" )"
              R"(Rarity="0" Acquired="c1717243200000" TimesUpgraded="0"/><r ID="0" Rarity="0" )"
              R"(Acquired="c1717243200000" TimesUpgraded="0"/><r ID="0" Rarity="0" Acquired="c1717243200000" )"
              R"(TimesUpgraded="0"/></EquippedArtifacts></p-1000><p-1003 PlayerID="-1003" StartingTerritories="4,9" )"
              R"(CreatedDate="1717243200000" AvailableAP="0" TotalAPEarned="0" TotalSessionAge="0" )"
              R"(ChallengeLevelsDefeated="" APResets="0" TotalBP="0" Rewards="" SuperpowersEnabled="0" )"
              R"(SAAdditionalArtifacts="0" SAAdditionalAP="0" SAFasterDigging="0" SAStartingAP="0"><Levels/><AP><di )"
              R"(__k="27" Value="0.5" TimesUpgraded="0" APSpentToUnlock="0" TotalAPSpentUpgrading="0" )"
              R"(DateUnlocked="-62135596800000" LastDateUpgraded="-62135596800000"/></AP><OreAP/><Powers/>)"
              R"(<UnequippedArtifacts/><BattlesWon/><ClanRewards/><EquippedArtifacts><r ID="0" Rarity="0" )"
              R"(Acquired="c1717243200000" TimesUpgraded="0"/><r ID="0" Rarity="0" Acquired="c1717243200000" )"
              R"(TimesUpgraded="0"/><r ID="0" Rarity="0" Acquired="c1717243200000" TimesUpgraded="0"/>)"
              R"(</EquippedArtifacts></p-1003></s>)");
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
