#include <gmock/gmock.h>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/saves/kelv_player_xml.hpp"
#include "tests/support/idle/level_builder.hpp"

namespace quorvel {
namespace {

using testing::HasSubstr;
using testing::Not;
namespace Xml = KelvPlayerSerialization;

class IdlePlayerXml : public testing::Test {
protected:
    ManualClock clock;
    std::unique_ptr<KelvPlayer> player = KelvPlayer::Create(PlayerIDType(5));
};

TEST_F(IdlePlayerXml, APlayerComesBackAsADeepCopy) {
    player->AvailableAP = 12.5;
    player->AP[KelvAPType::AutoSell] = KelvAP{.Value = 115, .TimesUpgraded = 1, .APSpentToUnlock = 1189};
    player->OreAP[KelvResourceType::Tin] = KelvAP{.Value = 0.15};
    KelvPlayerLevel& level = player->GetLevel(KelvLevelIDType(3));
    level.TimesWon = 2;
    level.PowersEarned = {{KelvPowerType::AdvanceTimeHour, 2}, {KelvPowerType::FreeCache, 1}};
    level.FastestWinByAge = 3600;
    player->Powers[KelvPowerType::SkipLevel] = 3;
    player->HighestLevelWon = KelvLevelIDType(7);
    player->ChallengeLevelsDefeated = {KelvChallengeLevelIDType(2)};
    player->RewardsEarned = {"Artifact4", "Dig10"};
    player->PadEquippedArtifacts();
    player->EquippedArtifacts[0] = KelvArtifact::Create(KelvArtifactID::MineProduction, KelvArtifactRarity::Epic);
    player->EquippedArtifacts[0]->CooldownFinishedOpt =
        ServerTime(true, DateTime::UnixEpoch + TimeSpan::FromDays(20000));
    player->UnequippedArtifacts.push_back(KelvArtifact::Create(KelvArtifactID::TechDiscount, KelvArtifactRarity::Poor));
    player->ActiveDigSiteOpt = KelvPlayerActiveDigSite{"Here in There",
                                                       {{KelvArtifactRarity::Rare, 0.5}},
                                                       TimeSpan::FromMilliseconds(3600001),
                                                       ServerTime(false, DateTime::UnixEpoch)};
    player->ActiveClanRewards[ClanWarRewardType::APBoost] = {0.25, DateTime::UnixEpoch + TimeSpan::FromDays(20000)};
    player->AutoDig = false;
    player->SAStartingAP = 2;
    player->BattlesWon[3] = 4;
    player->LastDeviceToken = "device";
    player->RecordLog("hello");

    const std::string text = Xml::Serialize(*player);
    EXPECT_THAT(text, HasSubstr(R"( AutoDig="0" )"));
    EXPECT_THAT(text, Not(HasSubstr("AutoSell=")));
    EXPECT_THAT(text, HasSubstr(R"(PowersEarned="1=2,4=1")"));
    EXPECT_THAT(text, Not(HasSubstr("TimesWonPrirorToAscend")));
    const auto copy = Xml::Deserialize(text, std::nullopt);
    EXPECT_EQ(Xml::Serialize(*copy), text);
    EXPECT_NE(copy->EquippedArtifacts[0], player->EquippedArtifacts[0]) << "nothing is shared";
    EXPECT_EQ(copy->EquippedArtifacts.size(), 4);
    EXPECT_EQ(copy->ActiveDigSiteOpt->DigDuration, TimeSpan::FromMilliseconds(3600001));
    EXPECT_FALSE(copy->AutoDig);
    EXPECT_TRUE(copy->AutoSell);
    EXPECT_EQ(copy->GetAdvancementValue(KelvAPType::AutoSell), 115);
    EXPECT_EQ(copy->GetLevel(KelvLevelIDType(3)).MostRecentWin, DateTime::MinValue);
    EXPECT_EQ(copy->Log->size(), 1);
    EXPECT_EQ(copy->GetClanRewardValue(ClanWarRewardType::APBoost), 0.25);
}

TEST_F(IdlePlayerXml, OlderAndLenientDocumentsRead) {
    const auto read = Xml::Deserialize(
        R"(<h CreatedDate="0" AvailableAP="1" TotalAPEarned="1" TotalSessionAge="0" HighestLevelWon="x" Rewards="Artifact4,,Dig10">)"
        R"(<Levels><di __k="2" CreatedDate="0" TimesStarted="1" TimesWon="0" TimesCannibalized="0" TotalAPEarned="0")"
        R"( TotalSessionAge="0" APCannibalized="0"/></Levels><AP/><OreAP/><Powers><di __k="y" __v="z"/></Powers></h>)",
        PlayerIDType(6));
    EXPECT_EQ(read->PlayerID, PlayerIDType(6));
    EXPECT_EQ(read->HighestLevelWon, KelvLevelIDType(0));
    EXPECT_EQ(read->Powers.at(KelvPowerType::AdvanceTimeHour), 0);
    EXPECT_EQ(read->EquippedArtifacts.size(), 4) << "padded, with the fourth slot of Artifact4";
    EXPECT_TRUE(read->AutoConquer && read->AutoDig);
    EXPECT_FALSE(read->HasFreeAPReset);
    EXPECT_TRUE(read->RewardsEarned.contains("Dig10"));
    EXPECT_EQ(read->GetLevel(KelvLevelIDType(2)).MostRecentStart, DateTime::MinValue);
    try {
        Xml::Deserialize(Xml::Serialize(*player), PlayerIDType(6));
        ADD_FAILURE();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Player mismatch. PlayerID=6 KelvPlayerID=5");
    }
    EXPECT_THROW(Xml::Deserialize(R"(<h CreatedDate="0" AvailableAP="1" TotalAPEarned="1" TotalSessionAge="0">)"
                                  R"(<Levels/><AP/><OreAP/><Powers/><UnequippedArtifacts><r ID="77" Rarity="1")"
                                  R"( Acquired="s0" TimesUpgraded="0"/></UnequippedArtifacts></h>)",
                                  std::nullopt),
                 FormatError)
        << "an artifact kind that does not exist";
    player->RewardsEarned.insert("a,b");
    EXPECT_THROW(Xml::Serialize(*player), AssertFailedException);
}

}  // namespace
}  // namespace quorvel
