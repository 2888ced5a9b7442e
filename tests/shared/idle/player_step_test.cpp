#include <gmock/gmock.h>

#include "shared/foundation/time/clock.hpp"
#include "tests/support/idle/level_builder.hpp"
#include "tests/support/model/builders.hpp"

// A session player's step, conquests and drafts, against figures worked out by hand.

namespace quorvel {
namespace {

using test::IdleLevelBuilder;
using test::MapBuilder;

class IdlePlayerStep : public testing::Test {
protected:
    void Equip(KelvArtifactID id, KelvArtifactRarity rarity) {
        player->EquippedArtifacts[0] = KelvArtifact::Create(id, rarity);
    }

    ManualClock clock;
    std::unique_ptr<KelvPlayer> player = KelvPlayer::Create(PlayerIDType(1));
};

TEST_F(IdlePlayerStep, TerritoriesAndCompletedBonusesPayEverySecond) {
    IdleLevelBuilder builder(MapBuilder::Line(4).Bonus(1, 0, {1, 2}).Bonus(2, 0, {3, 4}));
    builder.Start(1).Start(2).Start(3).Money(1, 2).Money(2, 1).BonusMoney(1, 5).BonusMoney(2, 100);
    builder.Tech(1, KelvTechType::MoneyFromTerritories, 0.25, {});
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    sp.PurchaseTech(session->Level().Techs.at(1), true);
    Equip(KelvArtifactID::MoneyFromTerritories, KelvArtifactRarity::Common);  // 0.25
    player->AP[KelvAPType::MoneyFromBonuses] = KelvAP{.Value = 0.1};

    session->Tick(10, false, true);
    // Territories: (2 + 1) x 1.5 x 10 = 45. Bonus 1: 5 x 1.1 x 10 = 55. Bonus 2 lacks territory 4.
    EXPECT_DOUBLE_EQ(sp.Money, 100);
    EXPECT_DOUBLE_EQ(sp.Stats.MoneyPerSecond, 10);
    EXPECT_DOUBLE_EQ(sp.MoneySources.at(KelvMoneySource::Territories), 45);
    EXPECT_DOUBLE_EQ(sp.MoneySources.at(KelvMoneySource::Bonuses), 55);
}

TEST_F(IdlePlayerStep, ADrainingTerritoryStopsAtNothingButCountsItsLoss) {
    auto session = IdleLevelBuilder(MapBuilder::Line(2)).Start(1).Money(1, -3).Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    sp.Money = 10;
    session->Tick(5, false, true);
    EXPECT_EQ(sp.Money, 0);
    EXPECT_EQ(sp.MoneySources.at(KelvMoneySource::Territories), -15);
}

TEST_F(IdlePlayerStep, ArmyCampsAndTheSupercampMakeArmies) {
    IdleLevelBuilder builder(MapBuilder::Line(2));
    builder.Start(1).ArmyCamp(1, "camp");
    builder.Supercamp({{0, 4}, {500, 8}});
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    session->Tick(2, false, true);
    EXPECT_DOUBLE_EQ(sp.Armies, 14) << "3 + 1 + 3 armies a second at level 1";
    sp.SupercampLevel = 1;
    session->Tick(1, false, true);
    EXPECT_DOUBLE_EQ(sp.Stats.ArmiesPerSecond, 7 + 4);
    EXPECT_EQ(sp.CostToUpgradeSuperCamp(), 500);
    sp.ArmySources[KelvArmySource::Cache] = 100;
    EXPECT_DOUBLE_EQ(sp.Stats.ArmiesPerSecond, 11) << "caches never count as production";
}

TEST_F(IdlePlayerStep, StartingWithTechsBuysTheFirstByKeyForFree) {
    IdleLevelBuilder builder(MapBuilder::Line(2));
    builder.Start(1);
    builder.Tech(7, KelvTechType::MineProduction, 0.1, {{KelvResourceType::Copper, 5}});
    builder.Tech(3, KelvTechType::MineProduction, 0.1, {{KelvResourceType::Copper, 5}});
    builder.Tech(5, KelvTechType::CanDraft, 1, {{KelvResourceType::Copper, 5}});
    player->AP[KelvAPType::StartWithTech] = KelvAP{.Value = 2.7};
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    EXPECT_TRUE(sp.OwnsTech(*session->Level().Techs.at(3)));
    EXPECT_TRUE(sp.OwnsTech(*session->Level().Techs.at(5)));
    EXPECT_FALSE(sp.OwnsTech(*session->Level().Techs.at(7)));
    EXPECT_TRUE(sp.Resources.empty());
}

TEST_F(IdlePlayerStep, AConquestPaysLessWithADiscountHospitalsAndJointStrike) {
    IdleLevelBuilder builder(MapBuilder::Line(5).Connect(1, {3}));
    builder.Start(1).Start(2).Cost(3, 100).Cost(4, 100);
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    sp.Armies = 1000;
    EXPECT_FALSE(sp.CanConquer(TerritoryIDType(4), false)) << "not on the border";
    player->AP[KelvAPType::MultiBorderConquerRefund] = KelvAP{.Value = 0.2};
    sp.ConquerTerritory(TerritoryIDType(3), false, 0.25);
    // 100 x 0.75 = 75, then joint strike keeps 20 % of it: 60.
    EXPECT_DOUBLE_EQ(sp.Armies, 940);
    EXPECT_DOUBLE_EQ(sp.ArmiesSavedFromJointStrike, 15);
    EXPECT_THROW(sp.ConquerTerritory(TerritoryIDType(3), false, 0), AssertFailedException);
    sp.Armies = 5;
    EXPECT_THROW(sp.ConquerTerritory(TerritoryIDType(4), false, 0), std::runtime_error);
    EXPECT_DOUBLE_EQ(sp.Armies, 5) << "a refused conquest changes nothing";
}

TEST_F(IdlePlayerStep, HospitalsSaveMoreNearby) {
    IdleLevelBuilder builder(MapBuilder::Line(8));
    builder.Start(1).Cost(2, 100).Cost(7, 100);
    builder.Revision(10).Hospital(1, "hospital", 10).HospitalLevel = 3;
    auto session = builder.Build().Start(*player);
    const auto& hospital = static_cast<const KelvAssetHospital&>(*session->SP().AssetsOwned.at("hospital"));
    EXPECT_DOUBLE_EQ(hospital.ArmiesSaved(session->SP(), false, std::nullopt), 34) << "(0.3 x 9 + 0.7) x 10";
    EXPECT_DOUBLE_EQ(hospital.ArmiesSaved(session->SP(), true, std::nullopt), 68);
    EXPECT_TRUE(hospital.IsCloseBy(session->SP(), TerritoryIDType(5))) << "four connections away";
    EXPECT_FALSE(hospital.IsCloseBy(session->SP(), TerritoryIDType(6)));

    auto old = IdleLevelBuilder(builder).Revision(9).Build().Start(*player);
    EXPECT_DOUBLE_EQ(static_cast<const KelvAssetHospital&>(*old->SP().AssetsOwned.at("hospital"))
                         .ArmiesSaved(old->SP(), false, std::nullopt),
                     20);
    KelvSessionPlayer& sp = session->SP();
    sp.Armies = 100;
    sp.ConquerTerritory(TerritoryIDType(2), false, 0);
    EXPECT_DOUBLE_EQ(sp.Armies, 68);
    EXPECT_DOUBLE_EQ(sp.ArmiesSavedFromHospitals, 68);
}

TEST_F(IdlePlayerStep, ADraftGivesAShareOfTheArmiesEarnedAndNinetySecondsOfProduction) {
    IdleLevelBuilder builder(MapBuilder::Line(3));
    builder.Start(1).Start(2).Tech(1, KelvTechType::CanDraft, 1, {});
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    sp.PurchaseTech(session->Level().Techs.at(1), true);
    EXPECT_FALSE(sp.DraftAvailableAt()) << "360 seconds must pass";
    session->Age = 360;
    sp.ArmySources[KelvArmySource::ArmyCamp] = 10000;
    sp.Stats.ArmiesPerSecond = 5;
    ASSERT_TRUE(sp.DraftAvailableAt());
    EXPECT_EQ(*sp.DraftAvailableAt(), TerritoryIDType(1)) << "the empty territory among owned ones";
    EXPECT_DOUBLE_EQ(sp.Draft(false), 750 + 450);
    EXPECT_FALSE(sp.DraftAvailableAt());

    auto old = IdleLevelBuilder(builder).Revision(10).Build().Start(*player);
    old->SP().PurchaseTech(old->Level().Techs.at(1), true);
    old->Age = 400;
    old->SP().ArmySources[KelvArmySource::ArmyCamp] = 10000;
    EXPECT_DOUBLE_EQ(old->SP().Draft(false), 0) << "no production: the casual part is capped at an hour of it";
}

TEST_F(IdlePlayerStep, AConquestGrantsItsRewardAndCompletesABonusOnce) {
    IdleLevelBuilder builder(MapBuilder::Line(3).Bonus(1, 0, {1, 2}));
    builder.Start(1).Reward(2).Cache = KelvCache{.Money = 10, .Armies = 20};
    builder.BonusReward(1).Power = KelvPowerType::FreeCache;
    builder.MercenaryCamp(2, "mercs", 2, 100);
    player->AP[KelvAPType::IncreaseMercenariesAvailable] = KelvAP{.Value = 0.5};
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    std::vector<std::string> granted;
    session->TerritoryConqueredOpt = [&](const std::vector<KelvConquerData>& conquests, bool) {
        for (const auto& conquest : conquests) {
            granted.push_back(conquest.Location);
        }
    };
    sp.Armies = 10;
    sp.ConquerTerritory(TerritoryIDType(2), false, 0);
    EXPECT_THAT(granted, testing::ElementsAre("t2", "b1"));
    EXPECT_DOUBLE_EQ(sp.Money, 10);
    EXPECT_DOUBLE_EQ(sp.Armies, 20);
    EXPECT_EQ(player->Powers.at(KelvPowerType::FreeCache), 1);
    EXPECT_EQ(sp.PowerStatus.at("b1"), KelvPowerClaimStatus::Earned);
    EXPECT_DOUBLE_EQ(static_cast<const KelvAssetMercenaryCamp&>(*sp.AssetsOwned.at("mercs")).NumArmiesLeft, 150);
}

TEST_F(IdlePlayerStep, AdvancementsRevealTheFirstOfEachKindBeyondTheBorder) {
    using R = KelvResourceType;
    IdleLevelBuilder builder(MapBuilder::Line(13));
    builder.Start(1);
    builder.Mine(3, "mine1", {{R::Copper, 1}}).MineIndex = 1;
    builder.Mine(4, "mine2", {{R::Copper, 1}}).MineIndex = 2;
    builder.MercenaryCamp(5, "dear", 5, 10);
    builder.MercenaryCamp(6, "cheap", 2, 10);
    builder.Recipe(7, KelvRecipe{R::CopperBar, {{R::Copper, 1}}, 5, true});
    builder.Recipe(8, KelvRecipe{R::TinBar, {{R::Tin, 1}}, 5, true});
    for (const int terr : {9, 10, 11}) {
        builder.Reward(terr).Cache = KelvCache{.Money = 1};
    }
    builder.ArmyCamp(12, "camp");
    auto session = builder.Build().Start(*player);
    const KelvSessionPlayer& sp = session->SP();
    const auto fogged = [&] {
        std::vector<int> hidden;
        for (int terr = 3; terr <= 13; ++terr) {
            if (sp.IsFogged(TerritoryIDType(terr))) {
                hidden.push_back(terr);
            }
        }
        return hidden;
    };
    EXPECT_THAT(fogged(), testing::ElementsAre(3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13)) << "only the border is seen";
    for (const KelvAPType type : {KelvAPType::CanSeeMines, KelvAPType::CanSeeMercenaryCamps, KelvAPType::CanSeeRecipes,
                                  KelvAPType::CanSeeCaches}) {
        player->AP[type] = KelvAP{.Value = 1};
    }
    // The first mine by its index, the cheapest camp, the first recipe along the level's order, and caches counted
    // from nothing, so that a value of 1 shows two of them. An army camp is never revealed so.
    EXPECT_THAT(fogged(), testing::ElementsAre(4, 5, 8, 11, 12, 13));
}

TEST_F(IdlePlayerStep, AnOpponentTakesTheColourOfItsNumberUnlessTheHumanHasIt) {
    const auto built = IdleLevelBuilder(MapBuilder::Line(3)).Start(1).Build();
    auto session = KelvSession::Start(PlayerIDType(1), built.Level, built.Map, *player, Rng(1),
                                      {{PlayerIDType(-1003), KelvPlayer::Create(std::nullopt), {TerritoryIDType(3)}}});
    const KelvSessionPlayer& opponent = *session->Players.at(PlayerIDType(-1003));
    EXPECT_EQ(opponent.OpponentColor(GameColor::FromIndex(0)).Index, 3);
    EXPECT_EQ(opponent.OpponentColor(GameColor::FromIndex(3)).Index, GameColor::BaseColors().back().Index);
    EXPECT_THROW(session->SP().OpponentColor(GameColor::FromIndex(0)), AssertFailedException);
}

TEST(IdleStepStats, TheRatesOfResourcesHoldWhatTheStepMadeInTheOrderItMadeThem) {
    using R = KelvResourceType;
    KelvStats stats;
    const auto rates = [&] {
        return std::vector<std::pair<R, double>>(stats.ResourcesPerSec.begin(), stats.ResourcesPerSec.end());
    };
    stats.ResetStats(0.1);
    stats.ResourceRate(R::Copper) += 1;
    stats.ResourceRate(R::Tin) += 2;
    stats.ResourceRate(R::Copper) += 3;
    stats.EndStep();
    EXPECT_THAT(rates(), testing::ElementsAre(std::pair(R::Copper, 4.0), std::pair(R::Tin, 2.0)));

    // A step that makes less, or in another order, leaves nothing of the step before.
    stats.ResetStats(0.1);
    stats.ResourceRate(R::Tin) += 5;
    stats.ResourceRate(R::Iron) += 1;
    stats.EndStep();
    EXPECT_THAT(rates(), testing::ElementsAre(std::pair(R::Tin, 5.0), std::pair(R::Iron, 1.0)));
    stats.ResetStats(0.1);
    stats.ResourceRate(R::Tin) += 1;
    stats.EndStep();
    EXPECT_THAT(rates(), testing::ElementsAre(std::pair(R::Tin, 1.0)));

    // Between steps, what is made is added to the step's figures.
    stats.ResourceRate(R::Copper) += 2;
    stats.ResourceRate(R::Tin) += 1;
    EXPECT_THAT(rates(), testing::ElementsAre(std::pair(R::Tin, 2.0), std::pair(R::Copper, 2.0)));
}

}  // namespace
}  // namespace quorvel
