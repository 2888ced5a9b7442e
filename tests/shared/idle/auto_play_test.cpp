#include <gmock/gmock.h>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/autoplay/auto_conquer_tune_weights.hpp"
#include "shared/idle/autoplay/kelv_auto_play.hpp"
#include "tests/support/idle/level_builder.hpp"
#include "tests/support/idle/level_run.hpp"
#include "tests/support/idle/sample_level.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel {
namespace {

using test::IdleLevelBuilder;
using test::MapBuilder;

class IdleAutoPlay : public testing::Test {
protected:
    ManualClock clock;
    std::unique_ptr<KelvPlayer> player = KelvPlayer::Create(PlayerIDType(1));
};

TEST_F(IdleAutoPlay, PlaysSampleLevelsToTheirEndWithTheSessionStayingSound) {
    for (const int size : {30, 60, 120}) {
        const test::IdleLevelRun run = test::PlayToTheEnd(test::SampleLevel(size), *player, 7, 60, 30 * 86400);
        EXPECT_TRUE(run.Won) << size;
        EXPECT_EQ(run.Health, std::nullopt) << size;
        EXPECT_GT(run.SimulatedSeconds, 0);
    }
}

TEST_F(IdleAutoPlay, WithoutConqueringItStillBuysAndPlans) {
    IdleLevelBuilder builder(MapBuilder::Line(4));
    builder.Start(1).Start(2).Start(3).MercenaryCamp(1, "mercs", 1, 10);
    builder.Mine(2, "mine", {{KelvResourceType::Copper, 1}}, std::vector<double>(10, 1)).MineLevel = 7;
    builder.Smelter(3, "smelter");
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    sp.Recipes[KelvResourceType::CopperBar] = std::make_shared<const KelvRecipe>(
        KelvRecipe{KelvResourceType::CopperBar, {{KelvResourceType::Copper, 1}}, 5, true});
    sp.Resources[KelvResourceType::Copper] = 2;
    sp.MoneySources[KelvMoneySource::Territories] = 40;
    sp.Money = 40;
    KelvAutoPlay::AutoPlay(sp, {.AllowConquering = false});
    EXPECT_EQ(sp.Armies, 10) << "half the money earned is for mercenaries";
    EXPECT_EQ(static_cast<const KelvAssetMine&>(*sp.AssetsOwned.at("mine")).MineLevel, 8) << "7 may still grow";
    EXPECT_EQ(static_cast<const KelvAssetSmelterOrCrafter&>(*sp.AssetsOwned.at("smelter")).Producing,
              KelvResourceType::CopperBar);
    KelvAutoPlay::AutoPlay(sp, {.AllowConquering = false});
    EXPECT_EQ(static_cast<const KelvAssetMine&>(*sp.AssetsOwned.at("mine")).MineLevel, 8) << "but 8 no more";
    EXPECT_EQ(sp.TerritoriesOwned().size(), 3);
}

// What the pass does is only what it may do yet: no mercenaries beyond the share of the money earned that is left, no
// tech before its prerequisite was bought in an earlier pass, and no draft within eight hours of the last.
TEST_F(IdleAutoPlay, WaitsForWhatItMayNotDoYet) {
    IdleLevelBuilder builder(MapBuilder::Line(2));
    builder.Start(1).Start(2).MercenaryCamp(1, "mercs", 1, 10);
    builder.Tech(1, KelvTechType::OreSellValues, 0.1, {{KelvResourceType::Copper, 1}})
        .Tech(2, KelvTechType::OreSellValues, 0.1, {{KelvResourceType::Copper, 1}}, {1})
        .Tech(3, KelvTechType::CanDraft, 1, {});
    auto session = builder.Build().Start(*player);
    session->OverrideReadyForDraftOpt = [] { return true; };
    KelvSessionPlayer& sp = session->SP();
    sp.Resources[KelvResourceType::Copper] = 5;
    sp.MoneySources[KelvMoneySource::Territories] = 40;
    sp.Stats.MoneySpentOn[KelvMoneyDestination::BuyMercenaries] = 20;
    sp.Money = 40;
    const double armies = sp.Armies;
    session->Age = 7 * 3600;
    const auto owns = [&](int tech) { return sp.OwnsTech(*sp.Level().Techs.at(tech)); };

    KelvAutoPlay::AutoPlay(sp, {.AllowConquering = false});
    EXPECT_EQ(sp.Armies, armies) << "half of the 40 earned went on mercenaries already";
    EXPECT_TRUE(owns(1));
    EXPECT_FALSE(owns(2)) << "its prerequisite was bought in this pass";
    EXPECT_TRUE(owns(3));
    EXPECT_EQ(sp.AgeLastDrafted, 0) << "seven hours are not eight";

    // The copper left over was sold, as no tech that the pass began with still wanted it.
    EXPECT_EQ(SharedUtility::ValueOrZero(sp.Resources, KelvResourceType::Copper), 0);
    sp.Resources[KelvResourceType::Copper] = 1;
    session->Age = 8 * 3600;
    KelvAutoPlay::AutoPlay(sp, {.AllowConquering = false});
    EXPECT_TRUE(owns(2));
    EXPECT_EQ(sp.AgeLastDrafted, 8 * 3600);
}

// A smelter that has made nothing since its recipe was set finishes what it started; once it has made something it
// turns to what a tech still lacks.
TEST_F(IdleAutoPlay, ASmelterKeepsANewRecipeUntilItHasMadeSomething) {
    IdleLevelBuilder builder(MapBuilder::Line(2));
    builder.Start(1).Start(2).Smelter(1, "smelter");
    builder.Tech(1, KelvTechType::OreSellValues, 0.1, {{KelvResourceType::CopperBar, 1}});
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    sp.Recipes[KelvResourceType::CopperBar] = std::make_shared<const KelvRecipe>(
        KelvRecipe{KelvResourceType::CopperBar, {{KelvResourceType::Copper, 1}}, 5, true});
    sp.Recipes[KelvResourceType::TinBar] =
        std::make_shared<const KelvRecipe>(KelvRecipe{KelvResourceType::TinBar, {{KelvResourceType::Tin, 1}}, 5, true});
    sp.Resources[KelvResourceType::Copper] = 3;
    auto& smelter = static_cast<KelvAssetSmelterOrCrafter&>(*sp.AssetsOwned.at("smelter"));
    smelter.Producing = KelvResourceType::TinBar;
    smelter.TicksSmelted = 2;
    smelter.ResourcesSpentToStart = Dictionary<KelvResourceType, double>{{KelvResourceType::Tin, 1}};
    const std::vector<std::shared_ptr<const KelvTech>> lacking{sp.Level().Techs.at(1)};

    KelvAutoPlay::AutoPlaySmeltersAndSell(sp, lacking);
    EXPECT_EQ(smelter.Producing, KelvResourceType::TinBar);
    smelter.NumMadeSinceLastRecipeSwitch = 1;
    KelvAutoPlay::AutoPlaySmeltersAndSell(sp, lacking);
    EXPECT_EQ(smelter.Producing, KelvResourceType::CopperBar);
}

TEST_F(IdleAutoPlay, FakeConquestsTakeTheEdgeOfThePlayersAreaForFreeOneAtATime) {
    IdleLevelBuilder builder(MapBuilder::Line(5));
    builder.Start(1);
    auto session = builder.Build().Start(*player);
    KelvSessionPlayer& sp = session->SP();
    sp.Armies = 3;
    KelvAutoPlay::FakeConquer(sp, 2);
    EXPECT_EQ(sp.TerritoriesOwned(),
              (HashSet<TerritoryIDType>{TerritoryIDType(1), TerritoryIDType(2), TerritoryIDType(3)}))
        << "each conquest borders the area that the one before it grew";
    EXPECT_EQ(sp.Armies, 3) << "and costs nothing";
    KelvAutoPlay::FakeConquer(sp, 5);
    EXPECT_EQ(sp.TerritoriesOwned().size(), 5) << "the rest of the line, and then nothing is left to take";
}

TEST_F(IdleAutoPlay, TheTuneWeightsReadAsTheTableGivesThem) {
    const AutoConquerTuneWeights& weights = AutoConquerTuneWeights::Shared();
    EXPECT_EQ(weights.IsJointStrike(), 85865.80753);
    EXPECT_EQ(weights.TerrsToConsider(), 80);
    EXPECT_THAT(weights.ToString(), testing::StartsWith("85865.80753, 0.68583, 1553.34616"));
    EXPECT_THAT(weights.ToString(), testing::EndsWith("1.72930, -1.39051, 80.00000"));
}

}  // namespace
}  // namespace quorvel
