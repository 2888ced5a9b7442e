#include <gmock/gmock.h>

#include "shared/foundation/time/clock.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "tests/support/idle/level_builder.hpp"
#include "tests/support/model/builders.hpp"

// Artifacts and powers.

namespace quorvel {
namespace {

using test::IdleLevelBuilder;
using test::MapBuilder;
using ID = KelvArtifactID;
using Rarity = KelvArtifactRarity;

class IdleArtifacts : public testing::Test {
protected:
    std::shared_ptr<KelvArtifact> Owned(ID id, Rarity rarity = Rarity::Common) {
        auto artifact = KelvArtifact::Create(id, rarity);
        player->UnequippedArtifacts.push_back(artifact);
        return artifact;
    }

    ManualClock clock;
    std::unique_ptr<KelvPlayer> player = KelvPlayer::Create(PlayerIDType(1));
};

TEST_F(IdleArtifacts, ValuesGrowWithRarity) {
    EXPECT_EQ(KelvArtifactTemplate::All().size(), 41);
    const auto& warp = KelvArtifactTemplate::GetByID(ID::Active_AdvanceTimeByMinutes);
    EXPECT_EQ(warp.Value(Rarity::Poor), 7.5);
    EXPECT_EQ(warp.Value(Rarity::Common), 15);
    EXPECT_EQ(warp.Value(Rarity::Insane), 480);
    EXPECT_THAT(KelvArtifactTemplate::GetByID(ID::Active_RevealTerritories).Values,
                testing::ElementsAre(2, 4, 8, 14, 24, 50, 64));
    EXPECT_EQ(KelvArtifactTemplate::GetByID(ID::MoneyFromTerritories).Description(Rarity::Rare),
              "Increases the money received from territories by 100%");
    EXPECT_EQ(warp.Description(Rarity::Poor), "Advance time by 7.5 minutes");
    EXPECT_THROW(KelvArtifactTemplate::GetByID(ID::Uneqipped), std::runtime_error);
    EXPECT_FALSE(IsArtifactKind(17));
    EXPECT_FALSE(IsArtifactRarity(7));
}

TEST_F(IdleArtifacts, AnUpgradeTakesTimeDuringWhichTheArtifactDoesNothing) {
    const auto rare = Owned(ID::MineProduction, Rarity::Rare);
    player->EquipArtifact(0, rare);
    EXPECT_EQ(player->GetArtifactValue(ID::MineProduction), 0.14);
    std::vector<std::shared_ptr<KelvArtifact>> sacrifice;
    for (int i = 0; i < 4; ++i) {
        sacrifice.push_back(Owned(ID::TechDiscount, Rarity::Rare));
    }
    EXPECT_THROW(player->UpgradeArtifact(rare, {sacrifice[0]}), std::runtime_error);
    player->UpgradeArtifact(rare, sacrifice);
    EXPECT_TRUE(player->UnequippedArtifacts.empty());
    EXPECT_EQ(sacrifice[0]->ID, ID::Destroyed);
    EXPECT_EQ(player->GetArtifactValue(ID::MineProduction), 0) << "upgrading";
    clock.Advance(TimeSpan::FromDays(2) - TimeSpan::FromSeconds(1));
    EXPECT_FALSE(player->Tick());
    clock.Advance(TimeSpan::FromSeconds(1));
    EXPECT_TRUE(player->Tick());
    EXPECT_EQ(rare->Rarity, Rarity::Epic);
    EXPECT_EQ(rare->TimesUpgraded, 1);
    const auto insane = KelvArtifact::Create(ID::MineProduction, Rarity::Insane);
    EXPECT_THROW(insane->Upgrade(), std::runtime_error);
}

TEST_F(IdleArtifacts, SlotsHoldOneOfAKindAndTheFourthOnlyActiveOnes) {
    player->RewardsEarned.insert("Artifact4");
    player->PadEquippedArtifacts();
    const auto mine = Owned(ID::MineProduction);
    const auto otherMine = Owned(ID::MineProduction, Rarity::Epic);
    const auto warp = Owned(ID::Active_AdvanceTimeByMinutes);
    EXPECT_EQ(player->TryEquipArtifact(3, mine), "This slot cannot hold passive artifacts");
    EXPECT_EQ(player->TryEquipArtifact(0, mine), std::nullopt);
    EXPECT_EQ(player->TryEquipArtifact(1, otherMine), "You cannot equip two artifacts of the same type");
    EXPECT_EQ(player->TryEquipArtifact(3, warp), std::nullopt);
    EXPECT_EQ(player->TryEquipArtifact(2, mine), std::nullopt) << "moving between slots is allowed";
    EXPECT_EQ(player->EquippedArtifacts[2], mine);
    EXPECT_EQ(player->TryEquipArtifact(3, mine), "This slot cannot hold passive artifacts");
    EXPECT_EQ(player->TryEquipArtifact(2, warp), "This slot cannot hold passive artifacts")
        << "the mine would move into the fourth slot";
    warp->Activate(*player);
    EXPECT_EQ(player->TryEquipArtifact(3, nullptr), "You cannot unequip an artifact that is cooling down");
    EXPECT_EQ(player->TryEquipArtifact(2, nullptr, 0), std::nullopt);
    EXPECT_EQ(player->UnequippedArtifacts.front(), mine);
}

TEST_F(IdleArtifacts, ANewArtifactFillsTheFirstEmptySlotOfTheFirstThree) {
    const auto first = player->CreateAndGrantArtifact(Rarity::Poor);
    EXPECT_EQ(player->EquippedArtifacts[0], first);
    player->EquippedArtifacts[1] = KelvArtifact::Create(ID::Active_MarketRaid, Rarity::Poor);
    player->EquippedArtifacts[2] = KelvArtifact::Create(ID::Active_FieldHospital, Rarity::Poor);
    player->RewardsEarned.insert("Artifact4");
    const auto second = player->CreateAndGrantArtifact(Rarity::Epic);
    EXPECT_THAT(player->UnequippedArtifacts, testing::ElementsAre(second)) << "never into the fourth slot";
    EXPECT_EQ(second->Rarity, Rarity::Epic);
}

TEST_F(IdleArtifacts, CooldownsLastSixteenHoursLessTheClanReward) {
    EXPECT_EQ(KelvArtifactTemplate::ActiveCooldown(*player), TimeSpan::FromHours(16));
    player->ActiveClanRewards[ClanWarRewardType::DecreasedArtifactCooldownTime] = {0.25, DateTime::MaxValue};
    EXPECT_EQ(KelvArtifactTemplate::ActiveCooldown(*player), TimeSpan::FromHours(12));
    const auto warp = Owned(ID::Active_AdvanceTimeByMinutes);
    warp->Activate(*player);
    EXPECT_THROW(warp->ValidateActivate(), std::runtime_error);
    player->TimeWarp(TimeSpan::FromHours(12));
    EXPECT_TRUE(player->Tick());
    EXPECT_FALSE(warp->IsCoolingDown());
    EXPECT_THROW(Owned(ID::MineProduction)->ValidateActivate(), AssertFailedException);
}

class IdleArtifactsInASession : public IdleArtifacts {
protected:
    void SetUp() override {
        IdleLevelBuilder builder(MapBuilder::Line(6).Connect(1, {3}).Connect(5, {3}));
        builder.Start(1).Start(2).Cost(3, 100).Money(1, 10).ArmyCamp(2, "camp");
        session = builder.Build().Start(*player);
    }

    std::unique_ptr<KelvSession> session;
};

TEST_F(IdleArtifactsInASession, DamageCombinesAndStrikesNeedBorders) {
    KelvSessionPlayer& sp = session->SP();
    Owned(ID::Active_ReduceArmiesNeededToConquerTerritory, Rarity::Uncommon)
        ->ActivateOnTerritory(sp, TerritoryIDType(3));
    Owned(ID::Active_ReduceArmiesNeededToConquerTerritory, Rarity::Uncommon)
        ->ActivateOnTerritory(sp, TerritoryIDType(3));
    EXPECT_DOUBLE_EQ(session->TerritoryDiscountOpt->at(TerritoryIDType(3)), 1 - 0.94 * 0.94);
    const auto strike = Owned(ID::Active_TripleStrike);
    EXPECT_THROW(strike->ActivateOnTerritory(sp, TerritoryIDType(3)), std::runtime_error) << "two borders";
    EXPECT_FALSE(strike->IsCoolingDown());
    sp.AddTerritory(TerritoryIDType(5));
    sp.Armies = 1000;
    strike->ActivateOnTerritory(sp, TerritoryIDType(3));
    EXPECT_TRUE(sp.Owns(TerritoryIDType(3)));
    EXPECT_NEAR(sp.Armies, 1000 - 100 * 0.94 * 0.94 * 0.9, 1e-9);
}

TEST_F(IdleArtifactsInASession, ATimeWarpMovesTheSessionAndThePlayersClocks) {
    KelvSessionPlayer& sp = session->SP();
    const auto upgrading = Owned(ID::MineProduction);
    upgrading->Upgrade();
    const auto warp = Owned(ID::Active_AdvanceTimeByMinutes, Rarity::Insane);  // 8 hours
    warp->ActivateOnSession(sp, false);
    EXPECT_DOUBLE_EQ(session->Age, 8 * 3600);
    EXPECT_DOUBLE_EQ(session->TotalWarp, 8 * 3600);
    EXPECT_DOUBLE_EQ(sp.Money, 10 * 8 * 3600);
    EXPECT_FALSE(player->Tick()) << "the 12-hour upgrade has 4 hours left";
    EXPECT_EQ(upgrading->Rarity, Rarity::Common);
    EXPECT_TRUE(warp->IsCoolingDown());
    clock.Advance(TimeSpan::FromHours(4));
    player->Tick();
    EXPECT_EQ(upgrading->Rarity, Rarity::Uncommon);
    EXPECT_TRUE(warp->IsCoolingDown()) << "the warp did not shorten its own cooldown";
}

TEST_F(IdleArtifactsInASession, SuperchargesStackOnTheSessionsAge) {
    KelvSessionPlayer& sp = session->SP();
    auto& camp = static_cast<KelvAssetArmyCamp&>(*sp.AssetsOwned.at("camp"));
    session->Age = 100;
    KelvPower::ApplySuperchargeArmyCamp(sp, camp, TimeSpan::FromMinutes(5));
    KelvPower::ApplySuperchargeArmyCamp(sp, camp, TimeSpan::FromMinutes(5));
    EXPECT_EQ(camp.SuperchargedUntil, 700);
    EXPECT_THAT(*sp.PowersUsed,
                testing::ElementsAre("100,SuperchargeArmyCamp,camp,1,300", "100,SuperchargeArmyCamp,camp,1,300"));
}

TEST_F(IdleArtifactsInASession, ACacheOfMoneyIsNothingWhileSpendingOutrunsIncome) {
    KelvSessionPlayer& sp = session->SP();
    sp.Stats.ResetStats(1);
    sp.Stats.MoneyPerSecond = -50;
    sp.Stats.ArmiesPerSecond = 10;
    const KelvCache cache = Owned(ID::Active_GetMoneyCache)->ActivateCache(sp);
    EXPECT_EQ(cache.Money, 0);
    const KelvCache free = KelvPower::ApplyFreeCache(sp, 1);
    EXPECT_EQ(free.Money, 0);
    EXPECT_GE(free.Armies, 10 * 1800 * 0.7);
    EXPECT_LE(free.Armies, 10 * 1800 * 1.3);
}

TEST_F(IdleArtifactsInASession, FogBusterRevealsInTheLevelsOrder) {
    KelvSessionPlayer& sp = session->SP();
    // 1 and 2 are owned and 3 borders them; 4, 5 and 6 border no owned territory.
    EXPECT_EQ(KelvPower::ApplyRemoveFog(sp, 2), 2);
    EXPECT_THAT(*sp.UnfoggedTerritoriesOpt, testing::ElementsAre(TerritoryIDType(4), TerritoryIDType(5)));
    EXPECT_EQ(KelvPower::ApplyRemoveFog(sp, 150), 1);
    EXPECT_EQ(KelvPower::ApplyRemoveFog(sp, 150), 0);
    EXPECT_THAT(*sp.PowersUsed, testing::ElementsAre("0,RemoveFog,2,2,3,4", "0,RemoveFog,150,1,5,5"));
}

TEST(IdlePowers, TheCatalogue) {
    EXPECT_EQ(KelvPower::All().size(), 9);
    EXPECT_EQ(KelvPower::Cost(KelvPowerType::InspireMercenaries, false), 150);
    EXPECT_EQ(KelvPower::Cost(KelvPowerType::InspireMercenaries, true), 100);
    EXPECT_EQ(KelvPower::Cost(KelvPowerType::MultiLevel, false), 700);
    EXPECT_FALSE(KelvPower::SupportsSuperpowers(KelvPowerType::MultiLevel));
    EXPECT_THROW(KelvPower::Name(static_cast<KelvPowerType>(10)), std::runtime_error);
}

}  // namespace
}  // namespace quorvel
