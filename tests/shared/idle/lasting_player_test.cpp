#include <gmock/gmock.h>

#include "shared/foundation/time/clock.hpp"
#include "shared/idle/battles/kelv_battle_rewards.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "tests/support/idle/level_builder.hpp"
#include "tests/support/model/builders.hpp"

// The lasting player: advancements, ascending, level wins and battles.

namespace quorvel {
namespace {

using test::IdleLevelBuilder;
using test::MapBuilder;
using testing::ElementsAre;

class IdleLastingPlayer : public testing::Test {
protected:
    const KelvAPTemplate& Template(KelvAPType type) { return *KelvAPTemplate::TryGetByType(type); }

    /// Unlocks and upgrades, with AP enough for it, and tells what each purchase cost.
    std::vector<double> Buy(const KelvAPTemplate& t, int upgrades) {
        player->AvailableAP += 1e9;
        std::vector<double> costs;
        double before = player->AvailableAP;
        // Every phase open, whatever this player has spent.
        player->Unlock(t, Dictionary<int, double>{{1, 1000}, {2, 8000}, {3, 25000}});
        costs.push_back(before - player->AvailableAP);
        for (int i = 0; i < upgrades; ++i) {
            before = player->AvailableAP;
            player->Upgrade(t);
            costs.push_back(before - player->AvailableAP);
        }
        player->AvailableAP -= 1e9;
        return costs;
    }

    ManualClock clock;
    std::unique_ptr<KelvPlayer> player = KelvPlayer::Create(PlayerIDType(1));
};

TEST_F(IdleLastingPlayer, ANewProfileStartsEmpty) {
    EXPECT_EQ(player->EquippedArtifacts.size(), 3);
    EXPECT_TRUE(player->EquippedArtifacts[0]->IsPlaceholder());
    EXPECT_EQ(player->MaxIdleTime(), TimeSpan::FromMinutes(120));
    EXPECT_EQ(player->MaxLevelsAtOnce(), 1);
    player->AP[KelvAPType::MultiLevel] = KelvAP{.Value = 2.9};
    EXPECT_EQ(player->MaxLevelsAtOnce(), 2);
    player->HasFreeAPReset = true;
    player->EnableAllAutos(false);
    EXPECT_FALSE(player->AutoConquer || player->AutoDig || player->AutoConquerAdvanced);
    EXPECT_TRUE(player->HasFreeAPReset);
    for (int i = 0; i < 51; ++i) {
        player->RecordLog("line " + std::to_string(i));
    }
    EXPECT_EQ(player->Log->size(), 50);
    EXPECT_THAT(player->Log->front(), testing::EndsWith(": line 1"));
}

TEST_F(IdleLastingPlayer, TheTemplatesCostWhatTheTableSays) {
    EXPECT_EQ(KelvAPTemplate::All().size(), 56);
    EXPECT_THAT(Buy(Template(KelvAPType::ArmyCampProduction), 3), ElementsAre(30, 10, 20, 30));
    EXPECT_THAT(Buy(*KelvAPTemplate::TryGetOre(KelvResourceType::Copper), 3), ElementsAre(31, 5, 10, 15));
    EXPECT_THAT(Buy(*KelvAPTemplate::TryGetOre(KelvResourceType::Tin), 3), ElementsAre(57, 6, 11, 16));
    EXPECT_EQ(Template(KelvAPType::CanSeeCaches).APToUnlock, 100);
    EXPECT_EQ(Template(KelvAPType::ArmyCampProduction).Description(),
              "Increases armies received from all army camps by 10%. Upgradable to 500% in 10% increments.");
    EXPECT_THAT(Template(KelvAPType::AutoSmelt).Description(),
                testing::HasSubstr("Upgradable to 10 minutes in 10 increments"));
    // A step that shortens a wait reads as a step, not as a minus.
    for (const KelvAPTemplate& advancement : KelvAPTemplate::All()) {
        EXPECT_THAT(advancement.Description(), testing::Not(testing::ContainsRegex("-[0-9]"))) << advancement.Name;
    }
    EXPECT_EQ(KelvAPTemplate::TryGetByType(KelvAPType::OreProduction), nullptr);
    EXPECT_TRUE(Template(KelvAPType::CanSeeMines).VisibilityTemplate());
    EXPECT_FALSE(Template(KelvAPType::Statistics).IsPercentage());
    EXPECT_THAT(*Template(KelvAPType::Statistics).AdditionalInfoOpt,
                testing::StartsWith("- Level 1 -\r\nReveals how much ore or armies"));
}

TEST_F(IdleLastingPlayer, UpgradesStopAtTheirBound) {
    const KelvAPTemplate& camp = Template(KelvAPType::ArmyCampProduction);
    Buy(camp, 49);
    EXPECT_EQ(player->AP.at(KelvAPType::ArmyCampProduction).Value, 5);
    EXPECT_EQ(player->TimesSpentAPOn(camp), 50);
    player->AvailableAP = 1e9;
    EXPECT_FALSE(player->CanUpgrade(camp));

    Buy(Template(KelvAPType::AutoDraft), 15);
    EXPECT_EQ(player->AP.at(KelvAPType::AutoDraft).Value, 0.5);
    player->Upgrade(Template(KelvAPType::AutoDraft));
    EXPECT_EQ(player->AP.at(KelvAPType::AutoDraft).Value, 0.001) << "0 is below the bound";
    EXPECT_FALSE(player->CanUpgrade(Template(KelvAPType::AutoDraft)));

    Buy(Template(KelvAPType::CacheMoneyIncreased), 1);
    EXPECT_EQ(player->AP.at(KelvAPType::CacheMoneyIncreased).Value, 0.15) << "not 0.15000000000000002";
    EXPECT_FALSE(player->CanUpgrade(Template(KelvAPType::MaxIdleTimeIncreased))) << "not unlocked";
    Buy(Template(KelvAPType::MaxIdleTimeIncreased), 40);
    player->AvailableAP = 1e9;
    EXPECT_TRUE(player->CanUpgrade(Template(KelvAPType::MaxIdleTimeIncreased)));
}

TEST_F(IdleLastingPlayer, LaterPhasesOpenOnceEnoughIsSpentBefore) {
    Dictionary<int, double> spent{{1, 999.99}};
    EXPECT_FALSE(KelvPlayer::PhaseUnlocked(2, spent));
    spent[1] = 1000;
    EXPECT_TRUE(KelvPlayer::PhaseUnlocked(2, spent));
    EXPECT_FALSE(KelvPlayer::PhaseUnlocked(3, spent));
    spent[2] = 8000;
    spent[3] = 25000;
    EXPECT_TRUE(KelvPlayer::PhaseUnlocked(4, spent));
    player->AvailableAP = 10000;
    EXPECT_FALSE(player->CanUnlock(Template(KelvAPType::AutoConquer), player->SpentByPhase()));
    Buy(*KelvAPTemplate::TryGetOre(KelvResourceType::Copper), 19);  // 31 + 5 + 10 + ... + 95 = 981
    Buy(Template(KelvAPType::Statistics), 0);                       // 50 more
    EXPECT_EQ(player->SpentByPhase().at(1), 1031);
    EXPECT_TRUE(player->CanUnlock(Template(KelvAPType::AutoConquer), player->SpentByPhase()));
}

TEST_F(IdleLastingPlayer, AnAPResetGivesBackEverythingSpentSinceTheLastSuperAscend) {
    player->TotalAPEarned = 500;
    player->AvailableAP = 500;
    Buy(Template(KelvAPType::ArmyCampProduction), 2);
    player->Ascend();
    player->ResetAllSpentAP();
    EXPECT_EQ(player->AvailableAP, 500);
    EXPECT_EQ(player->GetAdvancementValue(KelvAPType::ArmyCampProduction), 0);
    EXPECT_EQ(player->APResets, 1);
}

TEST_F(IdleLastingPlayer, AResetAfterASuperAscendKeepsTheStartingAP) {
    player->AP[KelvAPType::AutoDig] = KelvAP{.APSpentToUnlock = 100000};
    ASSERT_TRUE(player->CanSuperAscend());
    player->SuperAscend({}, false, true);
    player->SAStartingAP += 1;  // as the screen records the chosen bonus
    EXPECT_EQ(player->AvailableAP, 100);
    Buy(Template(KelvAPType::ArmyCampProduction), 0);
    EXPECT_EQ(player->AvailableAP, 70);
    player->ResetAllSpentAP();
    EXPECT_EQ(player->AvailableAP, 100);
}

TEST_F(IdleLastingPlayer, AscendingCostsAHundredAndMakesEveryLevelWorthItsFullValueAgain) {
    player->AvailableAP = 99.99;
    EXPECT_THROW(player->Ascend(), AssertFailedException);
    player->AvailableAP = 100;
    player->GetLevel(KelvLevelIDType(3)).TimesWon = 3;
    player->HighestLevelWon = KelvLevelIDType(3);
    player->Ascend();
    EXPECT_EQ(player->AvailableAP, 0);
    EXPECT_EQ(player->GetLevel(KelvLevelIDType(3)).TimesWonPrirorToAscend, 3);
    const KelvLevelInfo& info = KelvLevelInfo::GetLevelByID(KelvLevelIDType(3));
    EXPECT_EQ(player->APForNextWin(info, false), info.BaseAPValue);
    EXPECT_FALSE(player->IsLevelUnLocked(KelvLevelIDType(3)));
}

TEST_F(IdleLastingPlayer, ASuperAscendKeepsAFewArtifactsAndOneBonus) {
    player->AP[KelvAPType::AutoDig] = KelvAP{.APSpentToUnlock = 99999.99};
    EXPECT_FALSE(player->CanSuperAscend());
    player->AP[KelvAPType::AutoDig] = KelvAP{.APSpentToUnlock = 100000};
    const auto first = KelvArtifact::Create(KelvArtifactID::MineProduction, KelvArtifactRarity::Rare);
    const auto second = KelvArtifact::Create(KelvArtifactID::MineProduction, KelvArtifactRarity::Epic);
    const auto third = KelvArtifact::Create(KelvArtifactID::TechDiscount, KelvArtifactRarity::Poor);
    player->UnequippedArtifacts = {first, second, third};
    EXPECT_THROW(player->SuperAscend({first, second, third}, false, false), AssertFailedException);
    player->RewardsEarned.insert("Artifact4");
    player->RewardsEarned.insert("ClanWarClaim_3_5");  // a clan war's claim is made once for good
    player->TotalBP = 400;
    player->SuperAscend({first, second, third}, true, false);
    EXPECT_EQ(player->EquippedArtifacts[0], first);
    EXPECT_TRUE(player->EquippedArtifacts[1]->IsPlaceholder()) << "a second of one kind waits in the inventory";
    EXPECT_EQ(player->EquippedArtifacts[2], third);
    EXPECT_THAT(player->UnequippedArtifacts, ElementsAre(second));
    EXPECT_THAT(player->RewardsEarned, ElementsAre("ClanWarClaim_3_5"));
    EXPECT_EQ(player->TotalBP, 0);
    EXPECT_EQ(player->AvailableAP, 0);
    EXPECT_EQ(player->EquippedArtifacts.size(), 4);
    player->Tick();
    EXPECT_EQ(player->EquippedArtifacts.size(), 3) << "the fourth slot went with its flag";
}

TEST_F(IdleLastingPlayer, WinsPayLessEachTimeAndCannibalizingIsTakenFromTheNextWin) {
    KelvLevelInfo info = KelvLevelInfo::GetLevelByID(KelvLevelIDType(4));
    info.BaseAPValue = 100;
    EXPECT_EQ(player->APForNextWin(info, true), 100);
    player->GetLevel(info.ID).TimesWon = 1;
    EXPECT_DOUBLE_EQ(player->APForNextWin(info, true), 70);
    player->GetLevel(info.ID).TimesWon = 2;
    EXPECT_DOUBLE_EQ(player->APForNextWin(info, true), 49);
    player->GetLevel(info.ID).TimesWon = 0;
    player->AP[KelvAPType::APIncreased] = KelvAP{.Value = 0.25};
    player->ActiveClanRewards[ClanWarRewardType::APBoost] = {0.1, DateTime::MaxValue};
    player->SAAdditionalAP = 2;
    EXPECT_DOUBLE_EQ(player->APForNextWin(info, true), 185);
    EXPECT_DOUBLE_EQ(KelvPlayer::APEarnedFromCannibalizing(info, player->GetLevel(info.ID), 0.4), 20);
}

TEST_F(IdleLastingPlayer, CannibalizingPaysForTheGrowthSinceLastTime) {
    // Level 2, on a map of 11 territories of which 1 is the start, so each conquest is a tenth.
    IdleLevelBuilder builder(MapBuilder::Line(11));
    builder.ID(2).Start(1);
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    const double base = KelvLevelInfo::GetLevelByID(KelvLevelIDType(2)).BaseAPValue;
    const auto captureUpTo = [&](int last) {
        for (int t = 2; t <= last; ++t) {
            sp.AddTerritory(TerritoryIDType(t));
        }
    };
    captureUpTo(5);  // 40 %
    session->Age = 100;
    player->CannibalizeLevel(sp);
    EXPECT_DOUBLE_EQ(player->AvailableAP, base * 0.5 * 0.4);
    captureUpTo(7);  // 60 %
    player->CannibalizeLevel(sp);
    EXPECT_DOUBLE_EQ(player->AvailableAP, base * 0.5 * 0.6);
    sp.RemoveTerritory(TerritoryIDType(7));  // 50 %
    player->CannibalizeLevel(sp);
    EXPECT_DOUBLE_EQ(player->AvailableAP, base * 0.5 * 0.6);
    EXPECT_EQ(player->TotalSessionAge, 300);

    player->WinLevel(*session);
    EXPECT_DOUBLE_EQ(player->AvailableAP, base) << "the win pays its value less what was taken";
    EXPECT_EQ(player->HighestLevelWon, KelvLevelIDType(2));
    EXPECT_EQ(player->GetLevel(KelvLevelIDType(2)).APCannibalized, 0);
}

TEST_F(IdleLastingPlayer, LevelsOpenOneAfterAnotherOrFurtherWithSkips) {
    EXPECT_TRUE(player->IsLevelUnLocked(KelvLevelIDType(1)));
    player->HighestLevelWon = KelvLevelIDType(7);
    EXPECT_TRUE(player->IsLevelUnLocked(KelvLevelIDType(8)));
    EXPECT_FALSE(player->IsLevelUnLocked(KelvLevelIDType(9)));
    player->AP[KelvAPType::SkipLevels] = KelvAP{.Value = 1};
    EXPECT_TRUE(player->IsLevelUnLocked(KelvLevelIDType(9)));
    EXPECT_EQ(player->HighestLevelUnlocked(), KelvLevelIDType(9));
    player->HighestLevelWon = KelvLevelIDType(32);
    EXPECT_FALSE(player->IsLevelUnLocked(KelvLevelIDType(33))) << "only after a super-ascend";
    player->SAFasterDigging = 1;
    EXPECT_TRUE(player->IsLevelUnLocked(KelvLevelIDType(33)));
}

TEST_F(IdleLastingPlayer, BattlesPayPointsByRankAndEachRewardOnce) {
    int points = 0;
    for (const auto& [rank, expected] : std::vector<std::pair<int, int>>{{7, 20}, {19, 15}, {20, 10}, {1, 50}}) {
        KelvPlayer::Create(std::nullopt)->WinBattle(rank, points);
        EXPECT_EQ(points, expected) << rank;
    }
    EXPECT_THROW(player->WinBattle(0, points), AssertFailedException);

    player->RewardsEarned.insert("Rank3");
    const auto rewards = player->WinBattle(3, points);
    ASSERT_EQ(rewards.size(), 1);
    EXPECT_EQ(rewards[0].ID, "Rank4");
    EXPECT_EQ(rewards[0].MessageOpt, "for getting 4th or better");
    EXPECT_NE(rewards[0].ActualArtifactGenerated, nullptr);

    player->TotalBP = 90;
    const auto crossed = player->WinBattle(5, points);  // 25 points: 115
    ASSERT_EQ(crossed.size(), 3);
    EXPECT_EQ(crossed[0].ID, "Rank5");
    EXPECT_EQ(crossed[1].ID, "BP1");
    EXPECT_EQ(crossed[2].ID, "BP2");
    player->Powers[KelvPowerType::AdvanceTimeHour] = 5;
    player->GrantReward(KelvPlayerReward("Gift", 0, std::nullopt, KelvPowerType::AdvanceTimeHour));
    EXPECT_EQ(player->Powers.at(KelvPowerType::AdvanceTimeHour), 6) << "gifts ignore the cap";
    EXPECT_EQ(KelvPlayerReward("x", 100, std::nullopt, std::nullopt).ToFriendlyString(), "100 AP");
    EXPECT_EQ(KelvPlayerReward("x", 0, KelvArtifactRarity::Epic, std::nullopt).ToFriendlyString(), "Epic artifact");
    EXPECT_THROW(KelvPlayerReward("x", 5, KelvArtifactRarity::Epic, std::nullopt), AssertFailedException);
}

}  // namespace
}  // namespace quorvel
