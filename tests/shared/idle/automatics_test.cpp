#include <gmock/gmock.h>

#include "shared/foundation/core/lambda_disposal.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/server_time.hpp"
#include "shared/idle/core/idle_clock.hpp"
#include "tests/support/idle/level_builder.hpp"
#include "tests/support/model/builders.hpp"

// The automatic behaviours that advancements unlock.

namespace quorvel {
namespace {

using test::IdleLevelBuilder;
using test::MapBuilder;
using R = KelvResourceType;

class IdleAutomatics : public testing::Test {
protected:
    void Own(KelvAPType type, double value) { player->AP[type] = KelvAP{.Value = value}; }

    /// Territory 1 borders 2, 3 and 4, which cost 600, 500 and 200.
    static IdleLevelBuilder Star() {
        IdleLevelBuilder builder(MapBuilder().Connect(1, {2, 3, 4}).Connect(4, {5}));
        builder.Start(1).Cost(2, 600).Cost(3, 500).Cost(4, 200).Cost(5, 1);
        return builder;
    }

    ManualClock clock;
    std::unique_ptr<KelvPlayer> player = KelvPlayer::Create(PlayerIDType(1));
};

TEST_F(IdleAutomatics, AutoConquerTakesTheDearestTerritoryItsShareOfArmiesPays) {
    auto session = Star().Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    std::vector<std::string> messages;
    session->AutoFiredOpt = [&](PlayerIDType, KelvAPType, const std::string& message) { messages.push_back(message); };
    sp.Armies = 1000;
    sp.DoAutoConquer(0.5);
    // 600 is more than half of 1000; 500 is not; then 200 is judged against half of the 500 left.
    EXPECT_THAT(messages, testing::ElementsAre("Auto-conquered Territory 3", "Auto-conquered Territory 4"));
    EXPECT_DOUBLE_EQ(sp.Armies, 300);
}

TEST_F(IdleAutomatics, SwitchesGateTheBehavioursOutsideChallenges) {
    Own(KelvAPType::AutoConquer, 1);
    player->AutoConquer = false;
    auto session = Star().Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    sp.Armies = 10000;
    session->Tick(1);
    EXPECT_EQ(sp.TerritoriesOwned().size(), 1);
    session->ChallengeLevelID = KelvChallengeLevelIDType(1);
    session->Tick(1);
    EXPECT_EQ(sp.TerritoriesOwned().size(), 4) << "three conquests a step";
}

TEST_F(IdleAutomatics, ThePlannerTakesPrecedenceAndTakesFreeTerritoriesFirst) {
    IdleLevelBuilder builder = Star();
    builder.Cost(4, 20).Hospital(1, "hospital", 20);
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    Own(KelvAPType::AutoConquer, 1);
    Own(KelvAPType::AutoConquerAdvanced, 0.01);
    std::vector<std::string> messages;
    session->AutoFiredOpt = [&](PlayerIDType, KelvAPType, const std::string& message) { messages.push_back(message); };
    sp.Armies = 2000;
    sp.DoAutoConquer(1);
    EXPECT_TRUE(messages.empty()) << "the planner conquers instead";
    sp.DoAutoConquerAdvanced(0.01);
    // A hospital on the start saves (0.3 + 0.7) x 20 x 2 = 40 nearby: territory 4 costs nothing.
    EXPECT_THAT(messages, testing::ElementsAre("Advanced auto-conquer took free territory Territory 4"));
    EXPECT_DOUBLE_EQ(sp.Armies, 2000);
}

TEST_F(IdleAutomatics, AutoUpgradesBuyWhatTheirShareOfMoneyPaysAsPricesAndAssetsChange) {
    IdleLevelBuilder builder = Star();
    builder.Mine(1, "m1", {{R::Copper, 1}}, {100, 1000});
    builder.Mine(4, "m4", {{R::Copper, 1}}, {50});
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    std::vector<std::string> messages;
    session->AutoFiredOpt = [&](PlayerIDType, KelvAPType, const std::string& message) { messages.push_back(message); };
    const auto level = [&](const std::string& id) { return sp.AssetsOwned.at(id)->Level(); };

    // Half of the money must pay for an upgrade, and the money must keep waiting for it from step to step.
    for (const double money : {150.0, 199.0}) {
        sp.Money = money;
        sp.DoAutoUpgradeMines(0.5);
    }
    EXPECT_TRUE(messages.empty());
    sp.Money = 200;
    sp.DoAutoUpgradeMines(0.5);
    EXPECT_THAT(messages, testing::ElementsAre("Auto-upgraded mine m1"));
    EXPECT_EQ(level("m1"), 2);
    EXPECT_DOUBLE_EQ(sp.Money, 100);
    sp.DoAutoUpgradeMines(0.5);
    EXPECT_EQ(messages.size(), 1) << "the next level costs 1,000";

    // A mine gained since is judged at its own price.
    sp.Armies = 200;
    sp.ConquerTerritory(TerritoryIDType(4), false, 0);
    sp.DoAutoUpgradeMines(0.5);
    EXPECT_THAT(messages, testing::ElementsAre("Auto-upgraded mine m1", "Auto-upgraded mine m4"));
    EXPECT_DOUBLE_EQ(sp.Money, 50);

    // So is every mine once a discount lowers the prices: 1,000 less half is what half of 1,000 money pays.
    sp.Money = 1000;
    sp.DoAutoUpgradeMines(0.5);
    EXPECT_EQ(messages.size(), 2);
    Own(KelvAPType::MineUpgradeDiscount, 0.5);
    sp.DoAutoUpgradeMines(0.5);
    EXPECT_EQ(messages.size(), 3);
    EXPECT_EQ(level("m1"), 3);
    EXPECT_DOUBLE_EQ(sp.Money, 500);
}

TEST_F(IdleAutomatics, AStepUpgradesTheAssetsHeldThenThoughTheyWereReplacedSinceTheLastStep) {
    IdleLevelBuilder builder = Star();
    builder.Mine(1, "m1", {{R::Copper, 1}}, {100, 1000});
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    Own(KelvAPType::AutoUpgradeMines, 0.5);
    player->AutoUpgradeMines = true;
    session->Tick(0.1);

    // Held as a copy now, as a save read back would hold it: the copy is the one upgraded.
    const std::shared_ptr<KelvAsset> before = sp.AssetsOwned.at("m1");
    sp.AssetsOwned["m1"] = before->Clone();
    sp.Money = 200;
    session->Tick(0.1);
    EXPECT_EQ(sp.AssetsOwned.at("m1")->Level(), 2);
    EXPECT_EQ(before->Level(), 1);
}

TEST_F(IdleAutomatics, AutoSellKeepsWhatRecipesAndTechsNeed) {
    IdleLevelBuilder builder(MapBuilder::Line(3));
    builder.Start(1).Start(2).Smelter(1, "smelter").IsSmelter = true;
    builder.Smelter(2, "other");
    builder.Price(R::Copper, 1).Price(R::Tin, 1).Price(R::Iron, 1);
    builder.Tech(1, KelvTechType::MineProduction, 0.1, {{R::Tin, 4}});
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    sp.Recipes[R::CopperBar] = std::make_shared<const KelvRecipe>(KelvRecipe{R::CopperBar, {{R::Copper, 3}}, 10, true});
    sp.Resources = {{R::Copper, 10}, {R::Tin, 10}, {R::Iron, 0.5}};
    std::vector<std::string> messages;
    session->AutoFiredOpt = [&](PlayerIDType, KelvAPType, const std::string& message) { messages.push_back(message); };
    session->Age = 299;
    sp.DoAutoSell(5);
    EXPECT_TRUE(messages.empty()) << "five minutes have not passed";
    session->Age = 300;
    sp.DoAutoSell(5);
    // Copper: 3 for each of two smelters; tin: 4 for the tech; iron: less than one unit.
    EXPECT_THAT(messages, testing::ElementsAre("Auto-sold excess Copper and Tin"));
    EXPECT_EQ(sp.Resources.at(R::Copper), 6);
    EXPECT_EQ(sp.Resources.at(R::Tin), 4);
    EXPECT_EQ(sp.Resources.at(R::Iron), 0.5);
    session->Age = 599;
    sp.Resources[R::Copper] = 100;
    sp.DoAutoSell(5);
    EXPECT_EQ(sp.Resources.at(R::Copper), 100);
}

TEST_F(IdleAutomatics, AutoSmeltPicksTheDearestRecipeItCanWorkOn) {
    IdleLevelBuilder builder(MapBuilder::Line(2));
    builder.Start(1).Smelter(1, "smelter").IsSmelter = true;
    builder.Price(R::CopperBar, 5).Price(R::TinBar, 9).Price(R::IronBar, 20);
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    for (const auto& [bar, ore] :
         {std::pair(R::CopperBar, R::Copper), std::pair(R::TinBar, R::Tin), std::pair(R::IronBar, R::Iron)}) {
        sp.Recipes[bar] = std::make_shared<const KelvRecipe>(KelvRecipe{bar, {{ore, 1}}, 10, true});
    }
    sp.Resources = {{R::Copper, 1}, {R::Tin, 1}};
    sp.DoAutoSmelt(120);
    EXPECT_EQ(static_cast<const KelvAssetSmelterOrCrafter&>(*sp.AssetsOwned.at("smelter")).Producing, R::TinBar)
        << "iron bars would sell dearer, but there is no iron";
}

TEST_F(IdleAutomatics, AutoMortarsStopWhenTheBestTargetIsFogged) {
    IdleLevelBuilder builder(MapBuilder::Line(4));
    builder.Start(1).Cost(2, 10).Cost(3, 10000).Mortar(1, "mortar", {5});
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    auto& mortar = static_cast<KelvAssetMortar&>(*sp.AssetsOwned.at("mortar"));
    sp.Money = 5;
    session->Age = 600;
    sp.DoAutoMortars(10);
    EXPECT_TRUE(mortar.IsLoading());
    EXPECT_EQ(sp.Money, 0);
    mortar.TicksRemainingToLoad = 0;
    mortar.IsLoaded = true;
    session->Age = 1200;
    sp.DoAutoMortars(10);
    EXPECT_TRUE(mortar.IsLoaded) << "territory 3 would be worth most, but it is fogged";
    sp.UnfoggedTerritoriesOpt = HashSet<TerritoryIDType>{TerritoryIDType(3)};
    session->Age = 1800;
    sp.DoAutoMortars(10);
    EXPECT_FALSE(mortar.IsLoaded);
}

TEST_F(IdleAutomatics, AutoBuyTechsSpendsAShareOfEachResource) {
    IdleLevelBuilder builder(MapBuilder::Line(2));
    builder.Start(1).Tech(1, KelvTechType::MineProduction, 0.1, {{R::Copper, 10}});
    builder.Tech(2, KelvTechType::MineProduction, 0.1, {{R::Copper, 1}}, {1});
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    sp.Resources[R::Copper] = 19;
    sp.DoAutoBuyTechs(0.5);
    EXPECT_FALSE(sp.OwnsTech(*session->Level().Techs.at(1))) << "10 is more than half of 19";
    sp.Resources[R::Copper] = 20;
    sp.DoAutoBuyTechs(0.5);
    EXPECT_TRUE(sp.OwnsTech(*session->Level().Techs.at(1)));
    EXPECT_FALSE(sp.OwnsTech(*session->Level().Techs.at(2))) << "unlocked by this pass: the next one";
    sp.DoAutoBuyTechs(0.5);
    EXPECT_TRUE(sp.OwnsTech(*session->Level().Techs.at(2)));
}

TEST_F(IdleAutomatics, AutoBuyTechsSpendsNoMoreThanWhatIsHeld) {
    // An advancement of more than the whole, as a damaged opponent's file may hold, buys only what is paid for.
    IdleLevelBuilder builder(MapBuilder::Line(2));
    builder.Start(1).Tech(1, KelvTechType::MineProduction, 0.1, {{R::Copper, 10}});
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    sp.Resources[R::Copper] = 9;
    EXPECT_NO_THROW(sp.DoAutoBuyTechs(5));
    EXPECT_FALSE(sp.OwnsTech(*session->Level().Techs.at(1)));
    sp.Resources[R::Copper] = 10;
    sp.DoAutoBuyTechs(5);
    EXPECT_TRUE(sp.OwnsTech(*session->Level().Techs.at(1)));
    EXPECT_EQ(sp.Resources[R::Copper], 0);
}

TEST_F(IdleAutomatics, AutoDraftWaitsItsHours) {
    IdleLevelBuilder builder(MapBuilder::Line(3));
    builder.Start(1).Tech(1, KelvTechType::CanDraft, 1, {});
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    sp.PurchaseTech(session->Level().Techs.at(1), true);
    int drafts = 0;
    session->DraftOpt = [&](PlayerIDType, double, TerritoryIDType, bool automatic) { drafts += automatic ? 1 : 0; };
    session->Age = 3599;
    sp.DoAutoDraft(1);
    EXPECT_EQ(drafts, 0);
    session->Age = 3600;
    sp.DoAutoDraft(1);
    EXPECT_EQ(drafts, 1);
    session->Age = 3600 + 360;
    sp.DoAutoDraft(0.001);
    EXPECT_EQ(drafts, 2) << "at the bound, as soon as a draft is ready";
}

TEST_F(IdleAutomatics, AutoDigStartsTheCheapestDigItsShareOfMoneyPaysWhereTheLastIsDone) {
    IdleLevelBuilder builder(MapBuilder::Line(4));
    builder.Start(1).Start(2);
    const auto site = [&](int terr, double cost) {
        builder.Reward(terr).DigSite = KelvDigSite{{{KelvArtifactRarity::Rare, 1}}, TimeSpan::FromHours(1), cost};
    };
    site(1, 50);
    site(2, 30);
    site(3, 1);  // not the player's
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    std::vector<std::string> dug;
    sp.AutoDigOpt = [&](const KelvDigSite&, const std::string& location, double) { dug.push_back(location); };
    sp.Money = 100;
    const auto run = [&] {
        dug.clear();
        sp.DoAutoDig(0.5, 0);
        return dug;
    };
    EXPECT_THAT(run(), testing::ElementsAre("t2")) << "both within half the money; the cheaper first";
    session->DigsStarted.insert("t2");
    EXPECT_THAT(run(), testing::ElementsAre("t1"));
    sp.Money = 99;
    EXPECT_THAT(run(), testing::IsEmpty()) << "50 is more than half of 99";
    sp.Money = 100;

    player->ActiveDigSiteOpt =
        KelvPlayerActiveDigSite{.DigCompleteAt = IdleClock::UtcNowST().Add(TimeSpan::FromHours(1))};
    EXPECT_THAT(run(), testing::IsEmpty()) << "a dig under way";
    clock.Advance(TimeSpan::FromHours(1));
    EXPECT_THAT(run(), testing::IsEmpty()) << "only the server's clock ends a dig";
    ServerTime::SetOffsetSource([] { return 0.0; });
    const LambdaDisposal forgetOffset([] { ServerTime::SetOffsetSource(nullptr); });
    EXPECT_THAT(run(), testing::ElementsAre("t1")) << "the dig is done and waits to be claimed";
    player->AutoDig = false;
    EXPECT_THAT(run(), testing::IsEmpty());
    player->AutoDig = true;
    session->ChallengeLevelID = KelvChallengeLevelIDType(1);
    EXPECT_THAT(run(), testing::IsEmpty()) << "never in a challenge";
}

}  // namespace
}  // namespace quorvel
