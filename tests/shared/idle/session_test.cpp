/*
 * Plays small levels on maps whose territories form a line, where neighbours, prices and steps can
 * be worked out by hand. The builder yields a level and its map, starting a session checks the two
 * against each other, and Tick then moves the session's age on in steps. Conquests go through a
 * session player and change ownership, borders and prices held by the session. The last tests
 * cover what a restored session forgets and the texts of the health check and the log.
 */
#include <gmock/gmock.h>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "tests/support/idle/level_builder.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel {
namespace {

using test::IdleLevelBuilder;
using test::MapBuilder;
using testing::Each;
using testing::ElementsAre;

class IdleSession : public testing::Test {
protected:
    // Declared before the player, so it is in place when the player is created and is destroyed
    // after it.
    ManualClock clock;
    std::unique_ptr<KelvPlayer> player = KelvPlayer::Create(PlayerIDType(1));
};

TEST_F(IdleSession, ALevelThatDoesNotFitItsMapIsRefusedAtTheStart) {
    const auto level = IdleLevelBuilder(MapBuilder::Line(3)).ID(4).Start(1).Build();
    const auto smaller = std::make_shared<const MapDetails>(MapBuilder::Line(2).Build());
    // Turns both outcomes into text, so that an accepted pair and the exact refusal are compared
    // in the same way.
    const auto starts = [&](std::shared_ptr<const KelvLevel> of, std::shared_ptr<const MapDetails> on) {
        try {
            KelvSession::Start(PlayerIDType(1), std::move(of), std::move(on), *player);
            return std::string("started");
        } catch (const FormatError& error) {
            return std::string(error.what());
        }
    };
    EXPECT_EQ(starts(level.Level, level.Map), "started");
    // The level was built for three territories and the map has two, so its price for territory 3
    // has nothing to belong to.
    EXPECT_EQ(starts(level.Level, smaller), "Level 4 does not fit map 1: it prices the missing territory 3");

    // Each spoilt level is a copy, which leaves the built one valid for the case after it.
    auto unrewarded = std::make_shared<KelvLevel>(*level.Level);
    unrewarded->TerritoryReward.erase(TerritoryIDType(2));
    EXPECT_EQ(starts(unrewarded, level.Map), "Level 4 does not fit map 1: it gives no reward for territory 2");
    auto elsewhere = std::make_shared<KelvLevel>(*level.Level);
    elsewhere->StartingTerritories = {TerritoryIDType(9)};
    EXPECT_EQ(starts(elsewhere, level.Map), "Level 4 does not fit map 1: it starts on the missing territory 9");
}

TEST_F(IdleSession, ATickIsSplitIntoAtMostFiftySteps) {
    const auto built = IdleLevelBuilder(MapBuilder::Line(3)).Start(1).Build();
    // Up to 3000 seconds a tick runs in steps of 60 with the rest last, so 61 gives 60 and 1.
    // Beyond that it is cut into 50 equal steps: 3000.5 gives 50 of 60.01. A tick of 0 still
    // reports one step of 0.
    const std::vector<std::pair<double, std::vector<double>>> cases = {
        {60, {60}},
        {61, {60, 1}},
        {120, {60, 60}},
        {3000, std::vector<double>(50, 60)},
        {3000.5, std::vector<double>(50, 3000.5 / 50)},
        {0, {0}},
    };
    for (const auto& [seconds, steps] : cases) {
        auto session = built.Start(*player);
        std::vector<double> seen;
        session->Tick(seconds, false, false, TickType::Normal, [&](double step) { seen.push_back(step); });
        EXPECT_EQ(seen, steps) << seconds;
        EXPECT_NEAR(session->Age, seconds, 1e-9);
    }
    auto session = built.Start(*player);
    std::vector<double> seen;
    // With the second argument true the 500 seconds pass in one step instead of nine.
    session->Tick(500, true, false, TickType::Normal, [&](double step) { seen.push_back(step); });
    EXPECT_THAT(seen, ElementsAre(500));
}

TEST_F(IdleSession, TheAutomaticDigHearsHowFarBehindEachStepIs) {
    IdleLevelBuilder builder(MapBuilder::Line(3));
    // The dig site is the reward of the starting territory, so it is there to dig from the first
    // step on.
    builder.Start(1).Reward(1).DigSite = KelvDigSite{{{KelvArtifactRarity::Rare, 1}}, TimeSpan::FromHours(1), 0};
    const auto built = builder.Build();
    player->AP[KelvAPType::AutoDig] = KelvAP{.Value = 1};
    const auto behindOf = [&](double seconds, bool withChunks) {
        auto session = built.Start(*player);
        std::vector<double> behind;
        session->SP().AutoDigOpt = [&](const KelvDigSite&, const std::string&, double secondsBehind) {
            behind.push_back(secondsBehind);
        };
        session->Tick(seconds, false, false, TickType::Normal,
                      withChunks ? std::function<void(double)>([](double) {}) : std::function<void(double)>());
        return behind;
    };
    // The steps are 60, 60 and 30 seconds, and each hears what was left before it ran: 150, then
    // 90, then 30.
    EXPECT_THAT(behindOf(150, false), ElementsAre(150, 90, 30));
    // Above 3000 seconds there are 50 steps, here of 120 seconds, and each of them hears the whole
    // 6000 rather than a shrinking rest.
    EXPECT_THAT(behindOf(6000, false), testing::AllOf(testing::SizeIs(50), Each(6000)));
    // A caller that passes a step callback makes every step count as not behind at all.
    EXPECT_THAT(behindOf(150, true), ElementsAre(0, 0, 0));
}

TEST_F(IdleSession, NothingPassesInATickOfNoTimeButAWarpIsCounted) {
    auto session = IdleLevelBuilder(MapBuilder::Line(3)).Start(1).Build().Start(*player);
    const ServerTime lastTick = session->LastTick;
    clock.Advance(TimeSpan::FromSeconds(5));
    // The clock has moved on 5 seconds, yet a tick of 0 leaves LastTick where it was.
    session->Tick(0);
    EXPECT_EQ(session->Age, 0);
    EXPECT_EQ(session->LastTick, lastTick);
    session->Tick(6000, false, false, TickType::TimeWarp);
    EXPECT_EQ(session->TotalWarp, 6000);
    EXPECT_THROW(session->Tick(-1), AssertFailedException);
}

TEST_F(IdleSession, ATerritoryCostsDoubleForEachTimeItChangedHands) {
    const auto built = IdleLevelBuilder(MapBuilder::Line(4)).Start(1).Cost(2, 25).Cost(3, 0.5).Build();
    auto session = built.Start(*player);
    EXPECT_EQ(session->ActualTerritoryCost(TerritoryIDType(2)), 25);
    EXPECT_EQ(session->ActualTerritoryCost(TerritoryIDType(3)), 1) << "a cost below 1 counts as 1";
    // The counts are optional and absent until a territory changes hands. Two changes make the
    // price 25 * 2 * 2 = 100.
    session->TimesConqueredOpt.emplace();
    (*session->TimesConqueredOpt)[TerritoryIDType(2)] = 2;
    EXPECT_EQ(session->ActualTerritoryCost(TerritoryIDType(2)), 100);
    session->ResetTerritoryCostTo(TerritoryIDType(2), 30);
    // The given price is the final one: the two changes still counted do not turn 30 into 120.
    EXPECT_DOUBLE_EQ(session->ActualTerritoryCost(TerritoryIDType(2)), 30);
    EXPECT_THROW(session->ActualTerritoryCost(TerritoryIDType(9)), std::out_of_range);
}

TEST_F(IdleSession, TheTerritoriesBorderingThePlayersFollowEachChangeOfOwnership) {
    const auto built = IdleLevelBuilder(MapBuilder::Line(6)).Start(3).Build();
    auto session = built.Start(*player);
    KelvSessionPlayer& us = session->SP();
    const auto ids = [](std::initializer_list<int> values) {
        std::vector<TerritoryIDType> made;
        for (const int value : values) {
            made.emplace_back(value);
        }
        return made;
    };
    EXPECT_EQ(us.BorderingTerritories(), ids({2, 4}));
    us.AddTerritory(TerritoryIDType(4));
    // Ours are 3 and 4. Territory 3 touches 2 and 4, and 4 touches 3 and 5; without our own, 2 and
    // 5 remain.
    EXPECT_EQ(us.BorderingTerritories(), ids({2, 5})) << "each once, in the order of ours and their connections";
    us.RemoveTerritory(TerritoryIDType(3));
    EXPECT_EQ(us.BorderingTerritories(), ids({3, 5}));
    us.SetTerritoriesOwned({TerritoryIDType(6), TerritoryIDType(1)});
    // Not sorted: 6 was given first, so its neighbour 5 comes before 2, the neighbour of 1.
    EXPECT_EQ(us.BorderingTerritories(), ids({5, 2}));
    us.Armies = 1000;
    us.ConquerTerritory(TerritoryIDType(5), false, 0);
    EXPECT_EQ(us.BorderingTerritories(), ids({2, 4})) << "and after a conquest";
}

TEST_F(IdleSession, TwoPlayersConqueringInTurnDoubleTheCost) {
    const auto built = IdleLevelBuilder(MapBuilder::Line(3)).Start(1).Cost(2, 10).Build();
    auto opponent = KelvPlayer::Create(std::nullopt);
    auto session = KelvSession::Start(
        PlayerIDType(1), built.Level, built.Map, *player, Rng(1),
        {{PlayerIDType(-1000), std::shared_ptr<KelvPlayer>(std::move(opponent)), {TerritoryIDType(3)}}});
    KelvSessionPlayer& human = session->SP();
    KelvSessionPlayer& ai = *session->Players.at(PlayerIDType(-1000));
    // Far more than the two conquests cost, so that armies do not decide the outcome.
    human.Armies = 1000;
    ai.Armies = 1000;
    human.ConquerTerritory(TerritoryIDType(2), false, 0);
    ai.ConquerTerritory(TerritoryIDType(2), false, 0);
    // The price starts at 10, is 20 after the first conquest and 40 after the second.
    EXPECT_EQ(session->ActualTerritoryCost(TerritoryIDType(2)), 40);
    EXPECT_FALSE(human.Owns(TerritoryIDType(2)));
    EXPECT_FALSE(human.IsFogged(TerritoryIDType(3))) << "nothing is fogged against opponents";
}

TEST_F(IdleSession, StartingOwnersAreKnownButASavedSessionForgetsThem) {
    // Bonus 1 consists of territories 1 and 2. Both are starting territories, so the bonus has an
    // owner from the start too.
    const auto built = IdleLevelBuilder(MapBuilder::Line(3).Bonus(1, 2, {1, 2})).Start(1).Start(2).Build();
    auto session = built.Start(*player);
    EXPECT_EQ(session->LastOwnedBy.at("t1"), &session->SP());
    EXPECT_EQ(session->LastOwnedBy.at("b1"), &session->SP());
    session->PostDeserialize(built.Level, built.Map, *player);
    EXPECT_TRUE(session->LastOwnedBy.empty());
    // Compared by address: a restored session draws from the shared generator, not from one of its
    // own.
    EXPECT_EQ(&session->Random(), &RandomUtility::RandomGenerator());
}

TEST_F(IdleSession, TheTutorialNeedsNoHealthCheckOthersReportTheirFaults) {
    auto tutorial = IdleLevelBuilder(MapBuilder::Line(2)).ID(1).Start(1).Build().Start(*player);
    tutorial->Age = -5;
    // Level 1 is the tutorial, and even the negative age set above goes unreported there.
    EXPECT_EQ(tutorial->HealthCheck(2), std::nullopt);

    IdleLevelBuilder builder(MapBuilder::Line(3));
    builder.Start(1).ArmyCamp(2, "camp");
    auto session = builder.Build().Start(*player);
    EXPECT_EQ(session->HealthCheck(2), std::nullopt);
    session->Age = -1;
    // AddTerritory changes ownership without granting the reward, so the camp of territory 2 is
    // not among the assets. ConquerTerritory is the way that play takes.
    session->SP().AddTerritory(TerritoryIDType(2));
    EXPECT_EQ(session->HealthCheck(2),
              "Age is negative\nWe conquered t2 but we don't own asset camp or it was duplicate\n");
}

TEST_F(IdleSession, ALogLineNamesTheAgeAndThenEachPlayerApart) {
    const auto built = IdleLevelBuilder(MapBuilder::Line(3)).Start(1).Build();
    auto session = KelvSession::Start(PlayerIDType(1), built.Level, built.Map, *player, Rng(1),
                                      {{PlayerIDType(-1000), KelvPlayer::Create(std::nullopt), {TerritoryIDType(3)}}});
    session->Age = 90;
    session->SP().Money = 12.4;
    // The local player appears under -30, not under the account's 1. Amounts are shown whole, 12.4
    // as 12, and the age of 90 seconds as hours, minutes and seconds.
    EXPECT_EQ(session->ToString(),
              "Session Age=00:01:30 "
              "Player -30: Terrs=1/3 Money=12 perSec=0 Armies=0 perSec=0 Resources= Assets=  "
              "Player -1000: Terrs=1/3 Money=0 perSec=0 Armies=0 perSec=0 Resources= Assets=");
}

}  // namespace
}  // namespace quorvel
