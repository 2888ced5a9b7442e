#include <gmock/gmock.h>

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
