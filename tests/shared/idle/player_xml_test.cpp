#include <functional>
#include <limits>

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

    /// A value, other than the blank one, in every field that the file keeps.
    void FillEveryField() {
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
        player->UnequippedArtifacts.push_back(
            KelvArtifact::Create(KelvArtifactID::TechDiscount, KelvArtifactRarity::Poor));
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
    }
};

TEST_F(IdlePlayerXml, APlayerComesBackAsADeepCopy) {
    FillEveryField();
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

TEST_F(IdlePlayerXml, APlayerIsWrittenAsDevicesHaveAlwaysKeptIt) {
    FillEveryField();
    player->GetLevel(KelvLevelIDType(3)).TimesWonPrirorToAscend = 1;
    player->HasFreeAPReset = true;
    player->DailyBonusLog = {"day1"};
    player->LastDailyBonus = DateTime::UnixEpoch + TimeSpan::FromDays(20001);
    player->APResets = 2;
    player->TotalBP = 9;
    KelvPlayerLevel& level = player->GetLevel(KelvLevelIDType(3));
    level.MostRecentWin = DateTime::UnixEpoch + TimeSpan::FromDays(20002);
    level.TotalAPAdded = 1.5;
    level.FastestWinByTime = 61.25;
    player->AP[KelvAPType::AutoSell].DateUnlocked = DateTime::UnixEpoch + TimeSpan::FromDays(20003);
    EXPECT_EQ(Xml::Serialize(*player),
              R"(<h PlayerID="5" CreatedDate="1717243200000" AvailableAP="12.5" TotalAPEarned="0" )"
              R"(TotalSessionAge="0" LastDailyBonus="1728086400000" HighestLevelWon="7" ChallengeLevelsDefeated="2" )"
              R"(APResets="2" AutoDig="0" HasFreeAPReset="1" TotalBP="9" Rewards="Artifact4,Dig10" )"
              R"(SuperpowersEnabled="0" SAAdditionalArtifacts="0" SAAdditionalAP="0" SAFasterDigging="0" )"
              R"(SAStartingAP="2" LastDeviceToken="device"><Levels><di __k="3" CreatedDate="1717243200000" )"
              R"(MostRecentWin="1728172800000" MostRecentStart="-62135596800000" TimesStarted="0" TimesWon="2" )"
              R"(TimesCannibalized="0" TotalAPEarned="0" TotalAPAdded="1.5" TotalSessionAge="0" APCannibalized="0" )"
              R"(PowersEarned="1=2,4=1" TimesWonPrirorToAscend="1" FastestWinByAge="3600" FastestWinByTime="61.25"/>)"
              R"(</Levels><AP><di __k="29" Value="115" TimesUpgraded="1" APSpentToUnlock="1189" )"
              R"(TotalAPSpentUpgrading="0" DateUnlocked="1728259200000" LastDateUpgraded="-62135596800000"/></AP>)"
              R"(<OreAP><di __k="2" Value="0.15" TimesUpgraded="0" APSpentToUnlock="0" TotalAPSpentUpgrading="0" )"
              R"(DateUnlocked="-62135596800000" LastDateUpgraded="-62135596800000"/></OreAP><Powers><di __k="8" )"
              R"(__v="3"/></Powers><DailyBonusLog><r>day1</r></DailyBonusLog><Log><r>1717243200000: hello</r></Log>)"
              R"(<ActiveDigSiteOpt LocationAndLevel="Here in There" DigDuration="3600.001" DigCompleteAt="c0">)"
              R"(<Probabilities><di __k="3" __v="0.5"/></Probabilities></ActiveDigSiteOpt><UnequippedArtifacts><r )"
              R"(ID="54" Rarity="0" Acquired="c1717243200000" TimesUpgraded="0"/></UnequippedArtifacts><BattlesWon>)"
              R"(<di __k="3" __v="4"/></BattlesWon><ClanRewards><di __k="1" __v="1728000000000|0.25"/></ClanRewards>)"
              R"(<EquippedArtifacts><r ID="50" Rarity="4" Acquired="c1717243200000" )"
              R"(CooldownFinishedOpt="s1728000000000" TimesUpgraded="0"/><r ID="0" Rarity="0" )"
              R"(Acquired="c1717243200000" TimesUpgraded="0"/><r ID="0" Rarity="0" Acquired="c1717243200000" )"
              R"(TimesUpgraded="0"/><r ID="0" Rarity="0" Acquired="c1717243200000" TimesUpgraded="0"/>)"
              R"(</EquippedArtifacts></h>)");
}

TEST_F(IdlePlayerXml, OlderAndLenientDocumentsRead) {
    const auto read = Xml::Deserialize(
        R"(<h CreatedDate="0" AvailableAP="1" TotalAPEarned="1" TotalSessionAge="0" HighestLevelWon="0" Rewards="Artifact4,,Dig10">)"
        R"(<Levels><di __k="2" CreatedDate="0" TimesStarted="1" TimesWon="0" TimesCannibalized="0" TotalAPEarned="0")"
        R"( TotalSessionAge="0" APCannibalized="0"/></Levels><AP/><OreAP/><Powers/></h>)",
        PlayerIDType(6));
    EXPECT_EQ(read->PlayerID, PlayerIDType(6));
    EXPECT_EQ(read->HighestLevelWon, KelvLevelIDType(0));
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
    // A number that is none is not taken for the field's default.
    EXPECT_THAT(
        [] {
            Xml::Deserialize(
                R"(<h CreatedDate="0" AvailableAP="1" TotalAPEarned="1" TotalSessionAge="0" HighestLevelWon="x">)"
                R"(<Levels/><AP/><OreAP/><Powers/></h>)",
                std::nullopt);
        },
        testing::ThrowsMessage<FormatError>(
            testing::HasSubstr("The player holds no number in the attribute HighestLevelWon of <h>: \"x\"")));
    player->RewardsEarned.insert("a,b");
    EXPECT_THROW(Xml::Serialize(*player), AssertFailedException);
}

TEST_F(IdlePlayerXml, APlayerThatPlayCannotStartFromIsRefused) {
    const auto reads = [&] { return Xml::Deserialize(Xml::Serialize(*player), std::nullopt) != nullptr; };
    for (const KelvAPType share :
         {KelvAPType::SmelterSpeed, KelvAPType::CrafterSpeed, KelvAPType::TechDiscount, KelvAPType::DigSpeed}) {
        player->AP[share] = KelvAP{.Value = 0.5};
        EXPECT_TRUE(reads());
        player->AP[share] = KelvAP{.Value = 1};
        EXPECT_THROW(reads(), FormatError) << static_cast<int>(share);
        player->AP.erase(share);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    for (const auto& [name, spoil] : std::vector<std::pair<std::string, std::function<void(KelvPlayer&)>>>{
             {"negative AP", [](KelvPlayer& p) { p.AvailableAP = -1; }},
             {"AP that is not a number", [&](KelvPlayer& p) { p.TotalAPEarned = nan; }},
             {"an infinite age", [&](KelvPlayer& p) { p.TotalSessionAge = infinity; }},
             {"a negative advancement", [](KelvPlayer& p) { p.AP[KelvAPType::AutoSell] = KelvAP{.Value = -2}; }},
             {"an infinite advancement",
              [&](KelvPlayer& p) { p.AP[KelvAPType::AutoSell] = KelvAP{.Value = infinity}; }},
             {"an ore advancement that is not a number",
              [&](KelvPlayer& p) { p.OreAP[KelvResourceType::Tin] = KelvAP{.Value = nan}; }},
             {"more AP than play could earn", [](KelvPlayer& p) { p.AvailableAP = p.TotalAPEarned = 1e308; }},
         }) {
        player = KelvPlayer::Create(PlayerIDType(5));
        EXPECT_TRUE(reads()) << name;
        spoil(*player);
        EXPECT_THROW(reads(), FormatError) << name;
    }
}

}  // namespace
}  // namespace quorvel
