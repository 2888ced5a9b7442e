#include <map>

#include <gmock/gmock.h>

#include "shared/foundation/time/clock.hpp"
#include "shared/idle/assets/market.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/session/kelv_asset_names.hpp"
#include "tests/support/idle/level_builder.hpp"
#include "tests/support/model/builders.hpp"

// The seven kinds of asset, against figures worked out by hand.

namespace quorvel {
namespace {

using test::IdleLevelBuilder;
using test::MapBuilder;
using R = KelvResourceType;

class IdleAssets : public testing::Test {
protected:
    template <class Asset>
    Asset& Owned(KelvSession& session, const std::string& id) {
        return static_cast<Asset&>(*session.SP().AssetsOwned.at(id));
    }

    ManualClock clock;
    std::unique_ptr<KelvPlayer> player = KelvPlayer::Create(PlayerIDType(1));
};

TEST_F(IdleAssets, ArmyCampProductionFollowsTheLevelsRevision) {
    for (const auto& [revision, perSecond] : std::vector<std::pair<std::optional<int>, double>>{
             {std::nullopt, 7}, {10, 7}, {8, 14.5}, {9, 14.5}, {5, 5.6}}) {
        IdleLevelBuilder builder(MapBuilder::Line(2));
        builder.Start(1).Revision(revision).ArmyCamp(1, "camp");
        auto session = builder.Build().Start(*player);
        EXPECT_DOUBLE_EQ(Owned<KelvAssetArmyCamp>(*session, "camp").ArmiesPerSecond(session->SP(), 0), perSecond)
            << revision.value_or(-1);
    }
    IdleLevelBuilder builder(MapBuilder::Line(2));
    builder.Start(1).ArmyCamp(1, "camp");
    auto session = builder.Build().Start(*player);
    auto& camp = Owned<KelvAssetArmyCamp>(*session, "camp");
    session->SP().ArmyCampProductionUntil = 100;
    camp.SuperchargedUntil = 100;
    EXPECT_DOUBLE_EQ(camp.ArmiesPerSecond(session->SP(), 0), 7 * 1.2 * 20);
}

TEST_F(IdleAssets, CampDiscountsNeverGoBelowFivePercent) {
    IdleLevelBuilder builder(MapBuilder::Line(2));
    builder.Start(1).ArmyCamp(1, "camp", {1000});
    builder.Tech(1, KelvTechType::ArmyCampUpgradeCost, 0.5, {});
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    sp.PurchaseTech(session->Level().Techs.at(1), true);
    player->AP[KelvAPType::ArmyCampDiscount] = KelvAP{.Value = 0.6};
    player->EquippedArtifacts[0] =
        KelvArtifact::Create(KelvArtifactID::ArmyCampUpgradeDiscount, KelvArtifactRarity::Poor);
    EXPECT_DOUBLE_EQ(KelvAssetArmyCamp::CostToUpgradeMultiplier(sp), 0.5 * 0.4 * (1 - 0.0075));
    player->AP[KelvAPType::ArmyCampDiscount] = KelvAP{.Value = 0.9};
    player->EquippedArtifacts[0] = KelvArtifact::CreateUnequipped();
    EXPECT_DOUBLE_EQ(KelvAssetArmyCamp::CostToUpgradeMultiplier(sp), 0.05) << "0.5 x 0.1 = 0.05 exactly";
    auto& camp = Owned<KelvAssetArmyCamp>(*session, "camp");
    EXPECT_DOUBLE_EQ(*camp.CostToUpgrade(sp), 50);
    sp.Money = 49;
    EXPECT_THROW(camp.PurchaseUpgrade(sp, 0), UserConsumeableException);
    sp.Money = 50;
    camp.PurchaseUpgrade(sp, 0);
    EXPECT_EQ(camp.CampLevel, 2);
    EXPECT_EQ(camp.CostToUpgrade(sp), std::nullopt) << "no more listed costs";
}

TEST_F(IdleAssets, AnInsaneDiscountMakesAnUpgradeFree) {
    IdleLevelBuilder builder(MapBuilder::Line(4));
    builder.Start(1).Start(2).Start(3).ArmyCamp(1, "camp", {100});
    builder.Mine(2, "mine", {{R::Copper, 1}}, {100});
    builder.Hospital(3, "hospital", 5, {100});
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    for (const auto id :
         {KelvArtifactID::Active_UpgradeArmyCampForDiscount, KelvArtifactID::Active_UpgradeMineForDiscount,
          KelvArtifactID::Active_UpgradeHospitalForDiscount}) {
        auto artifact = KelvArtifact::Create(id, KelvArtifactRarity::Insane);  // 192 % off
        player->EquippedArtifacts[0] = artifact;
        if (id == KelvArtifactID::Active_UpgradeArmyCampForDiscount) {
            artifact->ActivateOnArmyCamp(sp, Owned<KelvAssetArmyCamp>(*session, "camp"));
        } else if (id == KelvArtifactID::Active_UpgradeMineForDiscount) {
            artifact->ActivateOnMine(sp, Owned<KelvAssetMine>(*session, "mine"));
        } else {
            artifact->ActivateOnHospital(sp, Owned<KelvAssetHospital>(*session, "hospital"));
        }
        EXPECT_TRUE(artifact->IsCoolingDown());
    }
    EXPECT_EQ(sp.Money, 0);
    EXPECT_TRUE(sp.Stats.MoneySpentOn.empty());
    EXPECT_EQ(Owned<KelvAssetArmyCamp>(*session, "camp").CampLevel, 2);
    EXPECT_EQ(Owned<KelvAssetMine>(*session, "mine").MineLevel, 2);
    EXPECT_TRUE(Owned<KelvAssetHospital>(*session, "hospital").UpgradeInProgress());
}

TEST_F(IdleAssets, AHospitalUpgradeTakesTwoHoursOfPlay) {
    IdleLevelBuilder builder(MapBuilder::Line(2));
    builder.Start(1).Hospital(1, "hospital", 5, {100});
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    auto& hospital = Owned<KelvAssetHospital>(*session, "hospital");
    sp.Money = 100;
    hospital.PurchaseUpgrade(sp, 0);
    EXPECT_EQ(hospital.NumUpgradesPurchased(), 1);
    EXPECT_THROW(hospital.PurchaseUpgrade(sp, 0), AssertFailedException);
    session->Tick(7199, true, true);
    EXPECT_TRUE(hospital.UpgradeInProgress());
    session->Tick(1, true, true);
    EXPECT_FALSE(hospital.UpgradeInProgress());
    EXPECT_EQ(hospital.HospitalLevel, 2);
    EXPECT_EQ(hospital.NumUpgradesPurchased(), 1);
}

TEST_F(IdleAssets, BuyingAllTheMercenariesTheMoneyPaysForChargesTheMoneyHeld) {
    IdleLevelBuilder builder(MapBuilder::Line(2));
    builder.Start(1).MercenaryCamp(1, "mercs", 1.1, 100);
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    auto& camp = Owned<KelvAssetMercenaryCamp>(*session, "mercs");
    sp.Money = 7.7;
    // 7.7 / 1.1 is 7, and 1.1 x 7 comes to 7.700000000000001.
    player->AP[KelvAPType::AutoBuyMercenaries] = KelvAP{.Value = 5};
    session->Age = 300;
    sp.DoAutoBuyMercenaries(5);
    EXPECT_EQ(sp.Money, 0);
    EXPECT_DOUBLE_EQ(sp.Armies, 7);
    EXPECT_DOUBLE_EQ(camp.NumArmiesLeft, 93);
    sp.Money = 10;
    EXPECT_THROW(camp.PurchaseArmies(sp, 10), std::runtime_error) << "11 costs more than 10 + 0.1";
    EXPECT_EQ(sp.Money, 10);
}

TEST_F(IdleAssets, MinesYieldByLevelAndRevision) {
    for (const auto& [revision, level, perSecond] : std::vector<std::tuple<std::optional<int>, int, double>>{
             {12, 1, 3.3}, {13, 1, 0.99}, {std::nullopt, 1, 0.99}, {12, 4, 10.8}, {13, 4, 10.8}}) {
        IdleLevelBuilder builder(MapBuilder::Line(2));
        builder.Start(1).Revision(revision).Mine(1, "mine", {{R::Copper, 1}}).MineLevel = level;
        auto session = builder.Build().Start(*player);
        EXPECT_NEAR(
            Owned<KelvAssetMine>(*session, "mine").ResourcesPerSec(session->SP(), R::Copper, std::nullopt, false),
            perSecond, 1e-12);
    }
    IdleLevelBuilder builder(MapBuilder::Line(2));
    builder.Start(1).Revision(12).Mine(1, "mine", {{R::Copper, 1}});
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    auto& mine = Owned<KelvAssetMine>(*session, "mine");
    mine.SuperchargedUntil = 50;
    sp.DoubledMineID = "mine";
    sp.OreBonusUntil = 50;
    EXPECT_NEAR(mine.ResourcesPerSec(sp, R::Copper, std::nullopt, false), 3.3 * 48, 1e-9);
    session->Tick(10, true, true);
    EXPECT_NEAR(sp.Resources.at(R::Copper), 3.3 * 48 * 10, 1e-9);
}

TEST_F(IdleAssets, ABoostThatRunsOutInAStepCountsForTheAssetsBeforeTheOneThatEndsIt) {
    IdleLevelBuilder builder(MapBuilder::Line(4));
    builder.Start(1).Start(2).Start(3).Start(4).Revision(std::nullopt);
    builder.ArmyCamp(1, "camp1");
    builder.ArmyCamp(2, "camp2");
    builder.Mine(3, "mine3", {{R::Copper, 1}});
    builder.Mine(4, "mine4", {{R::Copper, 1}});
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    auto& camp2 = Owned<KelvAssetArmyCamp>(*session, "camp2");
    // 7 armies and 0.99 copper a second each; the ad bonus adds a fifth, a supercharge makes twenty times as much.
    sp.ArmyCampProductionUntil = 5;
    sp.OreBonusUntil = 5;
    camp2.SuperchargedUntil = 5;
    const double armies = sp.Armies;
    session->Tick(10, true, true);
    EXPECT_NEAR(sp.Armies - armies, 7 * 1.2 * 10 + 7 * 1.2 * 20 * 10, 1e-9);
    EXPECT_NEAR(sp.Resources.at(R::Copper), 2 * 0.99 * 1.2 * 10, 1e-9);
    // At age 10 the boosts have run out: each ends once the first asset that it counts for has made its share.
    session->Tick(10, true, true);
    EXPECT_FALSE(sp.ArmyCampProductionUntil.has_value());
    EXPECT_FALSE(sp.OreBonusUntil.has_value());
    EXPECT_FALSE(camp2.SuperchargedUntil.has_value());
    EXPECT_NEAR(sp.Armies - armies, 7 * 1.2 * 10 + 7 * 1.2 * 20 * 10 + 7 * 1.2 * 10 + 7 * 20 * 10, 1e-9);
    EXPECT_NEAR(sp.Resources.at(R::Copper), 2 * 0.99 * 1.2 * 10 + 0.99 * 1.2 * 10 + 0.99 * 10, 1e-9);
    session->Tick(10, true, true);
    EXPECT_NEAR(sp.Armies - armies, 7 * 1.2 * 10 + 7 * 1.2 * 20 * 10 + 7 * 1.2 * 10 + 7 * 20 * 10 + 2 * 7 * 10, 1e-9);
    EXPECT_NEAR(sp.Stats.ArmiesPerSecond, 14, 1e-12);
    EXPECT_NEAR(sp.ArmySources.at(KelvArmySource::ArmyCamp), sp.Armies - armies, 1e-9);
    EXPECT_NEAR(sp.Stats.ResourcesPerSec.at(R::Copper), 2 * 0.99, 1e-12);
}

class IdleSmelting : public IdleAssets {
protected:
    void SetUp() override {
        IdleLevelBuilder builder(MapBuilder::Line(2));
        builder.Start(1).Smelter(1, "smelter");
        session = builder.Build().Start(*player);
        recipe = std::make_shared<const KelvRecipe>(KelvRecipe{R::CopperBar, {{R::Copper, 2}}, 10, true});
        session->SP().Recipes[R::CopperBar] = recipe;
        smelter = &Owned<KelvAssetSmelterOrCrafter>(*session, "smelter");
        smelter->SetRecipe(session->SP(), recipe.get());
    }

    std::unique_ptr<KelvSession> session;
    std::shared_ptr<const KelvRecipe> recipe;
    KelvAssetSmelterOrCrafter* smelter = nullptr;
};

TEST_F(IdleSmelting, AStepMakesAllTheItemsItsTimeAndStockAllow) {
    KelvSessionPlayer& sp = session->SP();
    sp.Resources[R::Copper] = 6;
    smelter->Tick(sp, 35);
    EXPECT_EQ(sp.Resources.at(R::CopperBar), 3);
    EXPECT_EQ(sp.Resources.at(R::Copper), 0);
    EXPECT_EQ(sp.Stats.TotalTicksSmeltersActive, 30);
    EXPECT_EQ(sp.Stats.TotalTicksSmeltersWastedDueToLackOfResourcesAfterSmelting, 5);
    EXPECT_EQ(smelter->AgeWhenFirstRanOutOfResources, 0);

    smelter->Tick(sp, 35);
    EXPECT_EQ(sp.Stats.TotalTicksSmeltersWastedDueToLackOfResourcesAtStartOfTick, 35);
}

TEST_F(IdleSmelting, AnItemCanSpanStepsAndComesBackWhenTheRecipeChanges) {
    KelvSessionPlayer& sp = session->SP();
    sp.Resources[R::Copper] = 2;
    smelter->Tick(sp, 5);
    EXPECT_EQ(sp.Resources.at(R::Copper), 0);
    EXPECT_EQ(smelter->TicksSmelted, 5);
    smelter->SetRecipe(sp, recipe.get());
    EXPECT_EQ(smelter->TicksSmelted, 5) << "the same recipe changes nothing";
    smelter->Tick(sp, 5);
    EXPECT_EQ(sp.Resources.at(R::CopperBar), 1);

    sp.Resources[R::Copper] = 2;
    smelter->Tick(sp, 5);
    smelter->SetRecipe(sp, nullptr);
    EXPECT_EQ(sp.Resources.at(R::Copper), 2);
    EXPECT_EQ(smelter->TicksSmelted, 0);
    EXPECT_FALSE(smelter->Producing);
}

// Damaged amounts (a stock below nothing, a recipe that takes less than nothing) stop play naming what they broke.
TEST_F(IdleSmelting, AStockThatAStepWouldTakeBelowNothingIsNamedWhenItStopsPlay) {
    KelvSessionPlayer& sp = session->SP();
    sp.Resources[R::Copper] = -10;
    const auto damaged = std::make_shared<const KelvRecipe>(KelvRecipe{R::CopperBar, {{R::Copper, -3}}, 10, true});
    sp.Recipes[R::CopperBar] = damaged;
    smelter->SetRecipe(sp, damaged.get());
    EXPECT_THAT(
        [&] { smelter->Tick(sp, 35); },
        testing::Throws<std::exception>(testing::Property(
            &std::exception::what, testing::HasSubstr(fmt::format(
                                       "The Resources of player {} hold -1 of resource {} after making 3 of {}",
                                       sp.PlayerID, static_cast<int>(R::Copper), static_cast<int>(R::CopperBar))))));
}

TEST_F(IdleAssets, MarketPricesRiseWithEveryUnit) {
    IdleLevelBuilder builder(MapBuilder::Line(2));
    builder.Start(1).Price(R::Copper, 8).Market(1, "market", {{R::Copper, 0.0625}});
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    auto& market = Owned<KelvAssetMarket>(*session, "market");
    EXPECT_EQ(market.CostToPurchase(*session, R::Copper, 16), 192) << "(8 + 16) x 16 / 2";
    EXPECT_EQ(market.MaxCanAfford(*session, R::Copper, 192), 16);
    EXPECT_EQ(market.MaxCanAfford(*session, R::Copper, 191), 15);
    sp.Money = 191;
    EXPECT_THROW(market.PurchaseItem(sp, R::Copper, 16), std::runtime_error);
    sp.Money = 192;
    market.PurchaseItem(sp, R::Copper, 16);
    EXPECT_EQ(market.Multiplier, 2);
    EXPECT_EQ(sp.Money, 0);
    EXPECT_EQ(sp.Resources.at(R::Copper), 16);

    auto flat = IdleLevelBuilder(builder).Revision(17).Build().Start(*player);
    EXPECT_EQ(Owned<KelvAssetMarket>(*flat, "market").MultiplierRaisedBy(*flat, R::Copper, 3), 3);
}

TEST_F(IdleAssets, AutomaticMarketBuyingMaySpendEveryCoin) {
    IdleLevelBuilder builder(MapBuilder::Line(2));
    builder.Start(1).Price(R::Copper, 8).Market(1, "market", {{R::Copper, 0.0625}});
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    player->AP[KelvAPType::OreSellValuesIncreased] = KelvAP{.Value = 1};  // sells at twice the base price
    sp.Money = 192;
    sp.TryAutoBuyFromMarket(Owned<KelvAssetMarket>(*session, "market"));
    EXPECT_EQ(sp.Resources.at(R::Copper), 16) << "until the market's price reaches the sell price";
    EXPECT_EQ(sp.Money, 0);
    sp.Money = 1000;
    sp.TryAutoBuyFromMarket(Owned<KelvAssetMarket>(*session, "market"));
    EXPECT_EQ(sp.Resources.at(R::Copper), 16) << "the market is no longer cheaper";
}

TEST_F(IdleAssets, MortarsHitFarterTerritoriesLessOften) {
    IdleLevelBuilder builder(MapBuilder::Line(8));
    builder.Start(1).Cost(2, 7).Cost(3, 4).Mortar(1, "mortar", {50, 60});
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    auto& mortar = Owned<KelvAssetMortar>(*session, "mortar");
    const std::vector<std::optional<double>> odds = {std::nullopt, 1.0, 0.7, 0.5, 0.3, 0.15, std::nullopt};
    for (int t = 1; t <= 7; ++t) {
        EXPECT_EQ(mortar.OddsToHitTerritory(sp, TerritoryIDType(t)), odds[static_cast<std::size_t>(t - 1)]) << t;
    }
    EXPECT_EQ(mortar.DamageDoneToTerritory(sp, TerritoryIDType(2)), 1) << "floor(7 x 0.2...)";
    EXPECT_EQ(mortar.DamageDoneToTerritory(sp, TerritoryIDType(3)), 0);
    EXPECT_THROW(mortar.Load(sp), std::runtime_error) << "can't afford";
    sp.Money = 50;
    mortar.Load(sp);
    EXPECT_EQ(mortar.ShotsRemaining(), 1);
    EXPECT_THROW(mortar.Fire(sp, TerritoryIDType(2)), std::runtime_error) << "still loading";
    session->Tick(3600, true, true);
    ASSERT_TRUE(mortar.IsLoaded);
    EXPECT_EQ(mortar.Fire(sp, TerritoryIDType(2)), 1) << "a neighbour is always hit";
    EXPECT_DOUBLE_EQ(session->ActualTerritoryCost(TerritoryIDType(2)), 6);
    EXPECT_EQ(sp.DamageDoneByMortars, 1);
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

// A level names some buildings; the others carry only a label for the level's own use, such as "mine1", which the
// player never reads: they are named by the place where they stand.
TEST(IdleAssetNames, NameALabelledBuildingByItsPlaceAndKeepTheLevelsOwnNames) {
    test::IdleLevelBuilder builder(test::MapBuilder::Line(6).Bonus(1, 3, {5, 6}));
    builder.Start(1);
    builder.ArmyCamp(1, "camp2");
    builder.Mine(2, "mine1", {{KelvResourceType::Copper, 1}});
    builder.Smelter(3, "smelter1", false);
    builder.MercenaryCamp(4, "mercs1", 2, 100);
    builder.Mine(5, "Copper Hill", {{KelvResourceType::Copper, 1}});
    auto market = std::make_shared<KelvAssetMarket>();
    market->ID = "market20";
    builder.BonusReward(1).Asset = market;
    const test::BuiltIdleLevel built = builder.Build();
    std::unique_ptr<KelvPlayer> player = KelvPlayer::Create(PlayerIDType(1));
    const auto session = built.Start(*player);
    struct Case {
        const char* ID;
        const char* Name;
        const char* Title;
        std::optional<std::string> Place;
    };
    const Case cases[] = {
        {"camp2", "Territory 1 Army Camp", "Territory 1 Army Camp", "Territory 1"},
        {"mine1", "Territory 2 Mine", "Territory 2 Mine", "Territory 2"},
        {"smelter1", "Territory 3 Crafter", "Territory 3 Crafter", "Territory 3"},
        {"mercs1", "Territory 4 Mercenary Camp", "Territory 4 Mercenary Camp", "Territory 4"},
        {"market20", "Bonus 1 Market", "Bonus 1 Market", "Bonus 1"},
        {"Copper Hill", "Copper Hill", "Mine: Copper Hill", std::nullopt},
    };
    std::map<std::string, std::shared_ptr<KelvAsset>> assets;
    for (const auto& [location, asset] : session->Level().AllAssetsWithLocations()) {
        assets[asset->ID] = asset;
    }
    for (const Case& each : cases) {
        const KelvAsset& asset = *assets.at(each.ID);
        EXPECT_EQ(KelvAssetName(asset, *session), each.Name) << each.ID;
        EXPECT_EQ(KelvAssetTitle(asset, *session), each.Title) << each.ID;
        EXPECT_EQ(KelvAssetPlace(asset, *session), each.Place) << each.ID;
    }
}

}  // namespace
}  // namespace quorvel
