/*
 * Checks how an idle session explains its production figures and how battle attacks take
 * territories back. The breakdown tests put bonuses into the player, the session and its techs,
 * then compare the parts and totals that GetAll reads from them. The attack tests share a fixture
 * with four conquered territories and catch the losses through the session's TerritoryConqueredOpt
 * callback. Each session is started on the fixture's player, so a bonus given to that player after
 * the start still counts in later calls.
 */
#include <gmock/gmock.h>

#include "shared/foundation/time/clock.hpp"
#include "shared/idle/battles/kelv_battle_session.hpp"
#include "shared/idle/breakdowns/modifier_breakdown.hpp"
#include "tests/support/idle/level_builder.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel {
namespace {

using test::IdleLevelBuilder;
using test::MapBuilder;
using Type = ModifierBreakdownType;

TEST(IdleBreakdowns, TotalsByKind) {
    const auto sum = [](Type type, std::vector<std::pair<std::string, double>> parts) {
        return ModifierBreakdown{type, "x", std::move(parts)}.SumString();
    };
    EXPECT_EQ(sum(Type::PercentSum, {}), "0%");
    EXPECT_EQ(sum(Type::Multiplied, {}), "0%");
    EXPECT_EQ(sum(Type::RawSum, {}), "0");
    // Multiplied applies reductions one after the other: 1 - 0.9 x 0.8 = 0.28, where a plain sum
    // gives 30%.
    EXPECT_EQ(sum(Type::Multiplied, {{"a", 0.1}, {"b", 0.2}}), "28%");
    EXPECT_EQ(sum(Type::PercentSum, {{"a", 0.1}, {"b", 0.2}}), "30%");
    // 12.5 goes up to 13; rounding halves to the even digit would give 12.
    EXPECT_EQ(sum(Type::PercentSum, {{"a", 0.125}}), "13%");
    EXPECT_EQ(sum(Type::RawSum, {{"a", 0.5}, {"b", 1}}), "1.5");
    // An unknown kind throws even when there are no parts to add.
    EXPECT_THROW(sum(static_cast<Type>(3), {}), std::runtime_error);
}

class IdleSessionBreakdowns : public testing::Test {
protected:
    ManualClock clock;
    std::unique_ptr<KelvPlayer> player = KelvPlayer::Create(PlayerIDType(1));
};

TEST_F(IdleSessionBreakdowns, EverySourceIsListedUnderItsLabel) {
    IdleLevelBuilder builder(MapBuilder::Line(2));
    builder.Start(1).Tech(1, KelvTechType::ArmyCampProduction, 0.1, {}, {}, "Billboards");
    auto session = builder.Build().Start(*player);
    session->SP().PurchaseTech(session->Level().Techs.at(1), true);
    player->AP[KelvAPType::ArmyCampProduction] = KelvAP{.Value = 0.3};
    player->EquippedArtifacts[0] = KelvArtifact::Create(KelvArtifactID::ArmyCampProduction, KelvArtifactRarity::Epic);
    // The end date of MaxValue keeps the reward from running out, so its absence from the list
    // below is not a matter of time.
    player->ActiveClanRewards[ClanWarRewardType::ChallengeLevelArmyCampBoost] = {0.5, DateTime::MaxValue};
    session->SP().ArmyCampProductionUntil = 10;
    const auto all = ModifierBreakdown::GetAll(*session);
    EXPECT_EQ(all.size(), 33);
    EXPECT_EQ(all[0].Description, "Army Camp Production");
    EXPECT_THAT(all[0].Modifiers, testing::ElementsAre(std::pair<std::string, double>("Advancement", 0.3),
                                                       std::pair<std::string, double>("Epic Artifact", 0.8),
                                                       std::pair<std::string, double>("Tech: Billboards", 0.1),
                                                       std::pair<std::string, double>("Ad-watch bonus", 0.2)))
        << "the challenge boost is not listed outside challenges";
    // The parts are added, not compounded: 0.3 + 0.8 + 0.1 + 0.2 = 1.4.
    EXPECT_EQ(all[0].SumString(), "140%");

    // Each ore held adds one entry after the 33 seen above. Tin goes in first and is still listed
    // second, so the entries do not follow the order of insertion.
    session->SP().Resources[KelvResourceType::Tin] = 1;
    session->SP().Resources[KelvResourceType::Copper] = 1;
    const auto withOre = ModifierBreakdown::GetAll(*session);
    ASSERT_EQ(withOre.size(), 35);
    EXPECT_EQ(withOre[33].Description, "Copper Production");
    EXPECT_EQ(withOre[34].Description, "Tin Production");
}

TEST_F(IdleSessionBreakdowns, TheOreAdBonusShowsWhatItReallyAdds) {
    IdleLevelBuilder builder(MapBuilder::Line(2));
    builder.Start(1);
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    player->OreAP[KelvResourceType::Copper] = KelvAP{.Value = 0.5};
    sp.OreBonusUntil = 10;
    sp.Resources[KelvResourceType::Copper] = 1;
    // Copper is the one ore held, so its entry is the last. The ad part is 1.5 x 0.2 = 0.3, not
    // 0.2, because it also raises what the first 0.5 has added.
    const ModifierBreakdown ore = ModifierBreakdown::GetAll(*session).back();
    ASSERT_EQ(ore.Modifiers.size(), 2);
    EXPECT_EQ(ore.Modifiers[1].first, "20% ad-watch bonus");
    // Production grows by 1.5 x 1.2 = 1.8: the parts must add up to 80 %.
    EXPECT_EQ(ore.SumString(), "80%");
}

class IdleBattleAttacks : public IdleSessionBreakdowns {
protected:
    void SetUp() override {
        IdleLevelBuilder builder(MapBuilder::Line(6));
        builder.Start(1).ArmyCamp(3, "camp");
        session = builder.Build().Start(*player);
        // Together with the start these make five territories; 6 stays unconquered.
        for (int t = 2; t <= 5; ++t) {
            session->SP().AddTerritory(TerritoryIDType(t));
        }
        session->SP().AssetsOwned["camp"] = session->Level().TerritoryReward.at(TerritoryIDType(3)).Asset->Clone();
        battle.AttackIntercept = 1000;
        battle.AttackMinimum = 0;
        battle.AttackMaximum = 5000;
    }

    KelvBattle battle;
    // Started on the base fixture's player. Members of the derived class are destroyed before
    // those of the base, so the session goes before the player it was started on.
    std::unique_ptr<KelvSession> session;
};

TEST_F(IdleBattleAttacks, AnAttackTakesTerritoriesBackAtItsStrength) {
    player->ActiveClanRewards[ClanWarRewardType::BattleProtection] = {0.25, DateTime::MaxValue};
    player->RewardsEarned.insert("BattleProtection10");
    std::vector<KelvConquerData> lost;
    session->TerritoryConqueredOpt = [&](const std::vector<KelvConquerData>& c, bool) { lost = c; };
    KelvBattleSession::EnforceAttack(*session, battle, KelvBattleAttack::LastTerritories, *player);
    ASSERT_EQ(lost.size(), 4) << "the start is never taken";
    // The losses begin with the territory added last.
    EXPECT_EQ(lost[0].Location, "t5");
    EXPECT_EQ(lost[0].TakingFromOpt, &session->SP());
    for (int t = 2; t <= 5; ++t) {
        // The strength of 1000 is cut by both protections to 1000 x 0.75 x 0.9 = 675 and split
        // over the four lost territories: 675 / 4 = 168.75 each.
        EXPECT_NEAR(session->ActualTerritoryCost(TerritoryIDType(t)), 168.75, 1e-9);
        EXPECT_FALSE(session->SP().Owns(TerritoryIDType(t)));
    }
    // Losing territory 3 also takes away the asset that stood on it.
    EXPECT_FALSE(session->SP().AssetsOwned.contains("camp"));
}

TEST_F(IdleBattleAttacks, TheAttacksChooseTheirTerritories) {
    using KelvBattleAttackData::AttackTerrs;
    EXPECT_THAT(AttackTerrs(KelvBattleAttack::ArmyCamps, *session), testing::ElementsAre(TerritoryIDType(3)));
    EXPECT_TRUE(AttackTerrs(KelvBattleAttack::Mines, *session).empty());
    // One more than the four territories that SetUp adds.
    EXPECT_EQ(AttackTerrs(KelvBattleAttack::RandomTerritories, *session).size(), 5);
    EXPECT_THROW(AttackTerrs(static_cast<KelvBattleAttack>(0), *session), std::runtime_error);
    std::vector<KelvConquerData> lost;
    session->TerritoryConqueredOpt = [&](const std::vector<KelvConquerData>& c, bool) { lost = c; };
    // An attack that finds no target must pass as a harmless no-op, with no exception and no loss
    // reported.
    KelvBattleSession::EnforceAttack(*session, battle, KelvBattleAttack::Mines, *player);
    EXPECT_TRUE(lost.empty());
    EXPECT_NE(KelvBattleAttackData::RandomTargetMode(false), KelvBattleTargetMode::FewestUnconqueredArmies);
}

}  // namespace
}  // namespace quorvel
