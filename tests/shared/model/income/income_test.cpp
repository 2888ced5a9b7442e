/*
 * Builds small games to check how a player's income is worked out, and how a tracker then charges
 * deployed armies against it. The income tests describe a position as an IncomeCase, which
 * IncomeOf turns into a map, a game and a standing before asking player 1 for the result.
 * MakeIncome skips the game and fills an income by hand, for the tests of subtraction and of the
 * tracker. Armies come in two kinds throughout: free ones, and ones restricted to a single bonus,
 * which are spent before free ones on that bonus's territories.
 */
#include <limits>

#include <gmock/gmock.h>

#include "shared/model/cards/card_game.hpp"
#include "shared/model/income/player_income_tracker.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::Pair;

using Restrictions = Dictionary<BonusIDType, int>;

/// Player 1 holds territories 1 to 4 with an army each, and so bonuses 1 and 2, and has a foothold in bonus 3.
struct IncomeCase {
    // Labels a failing case. The line-by-line test leaves it null and never prints it.
    const char* Name;
    // Defaults to a function that does nothing, since IncomeOf calls it unchecked and an empty
    // std::function would throw.
    std::function<void(GameSettings&)> Settings = [](GameSettings&) {};
    std::vector<IncomeMod> Mods;
    std::function<void(StandingBuilder&)> Standing = [](StandingBuilder&) {};
    int Free = 0;
    // Compared as a whole, so a case that leaves this empty also asserts that no army is tied to a
    // bonus.
    Restrictions Restricted;
};

// With nothing changed the income is 10: base 5, 3 for bonus 1 and 2 for bonus 2. Bonuses 3 and 4
// pay nothing, as player 2 holds territory 5 and territory 6 is given to nobody. The unrestrained
// flag fills two parameters and lifts both the army cap and the sanctions.
PlayerIncome IncomeOf(const IncomeCase& scene, const IncomeExplanation& explanation = {}, int fromCards = 0,
                      bool unrestrained = false) {
    const MapDetails map =
        MapBuilder::Line(6).Bonus(1, 3, {1, 2}).Bonus(2, 2, {3}).Bonus(3, 9, {4, 5}).Bonus(4, 9, {6});
    const GameZk game = GameBuilder(map).Player(1).Player(2).Settings(scene.Settings);
    StandingBuilder builder = StandingBuilder(game).Own(1, {1, 2, 3, 4}).Own(2, {5});
    // Runs after the default ownership, so that a case can override the armies or owners set just
    // above.
    scene.Standing(builder);
    GameStanding standing = builder;
    standing.AddIncomeMods(scene.Mods);
    return game.Players.at(Pid(1)).IncomeWithExplanation(fromCards, standing, unrestrained, unrestrained, explanation);
}

void Local(GameSettings& settings) {
    settings.LocalDeployments = true;
}

// The percentage is a fraction of income taken away: 0.5 halves it, and -1 doubles it. Captures by
// value, because the returned function outlives both parameters.
auto SanctionsOf(double percentage, int baseIncome = 5) {
    return [=](GameSettings& settings) {
        settings.MinimumArmyBonus = baseIncome;
        settings.SetCard(CardGameSanctions(1, 0, 1, 0, 1, percentage));
    };
}

// Adds one active card per entry, all played by player 2, so a player listed twice is sanctioned
// twice.
auto SanctionsAgainst(std::vector<int> victims) {
    return [=](StandingBuilder& standing) {
        for (const int victim : victims) {
            standing.Active(std::make_shared<GameOrderPlayCardSanctions>(CardInstanceIDType(), Pid(2), Pid(victim)));
        }
    };
}

TEST(Income, FollowsTheRules) {
    // Drives sums past both ends of int. The smallest int is written -kMost - 1, as its positive
    // counterpart does not fit.
    constexpr int kMost = std::numeric_limits<int>::max();
    // The less obvious sums: territories replace the base when they give more, so 4 / 2 = 2 beats
    // a base of 1 and 2 + 5 = 7. The cap of 0.75 allows 10 * 0.75 = 7.5, rounded down to 7, less
    // the 4 armies on the board, which leaves 3. Two sanctions of 0.5 turn 10 into 2.5, rounded up
    // to 3, and the card against player 2 has no effect. Negative sanctions double 5995 + 5 to
    // 12000, which is cut to 10000.
    const IncomeCase cases[] = {
        {.Name = "base and bonuses", .Free = 10},
        {.Name = "territories below the base", .Settings = [](GameSettings& s) { s.BonusArmyPer = 1; }, .Free = 10},
        {.Name = "territories above the base",
         .Settings = [](GameSettings& s) { s.BonusArmyPer = 2, s.MinimumArmyBonus = 1; },
         .Free = 7},
        {.Name = "a bonus under fog", .Standing = [](StandingBuilder& b) { b.Fog({2}); }, .Free = 7},
        {.Name = "a negative bonus", .Settings = [](GameSettings& s) { s.OverriddenBonuses[Bid(2)] = -2; }, .Free = 6},
        {.Name = "own cities", .Standing = [](StandingBuilder& b) { b.Cities(1, 2).Cities(5, 7); }, .Free = 12},
        {.Name = "local deployments", .Settings = Local, .Free = 5, .Restricted = {{Bid(1), 3}, {Bid(2), 2}}},
        {.Name = "modifiers", .Mods = {{Pid(1), 4}, {Pid(1), -1}, {Pid(2), 50}}, .Free = 13},
        {.Name = "a ruinous modifier", .Mods = {{Pid(1), -kMost - 1}}, .Free = 0},
        {.Name = "lavish modifiers", .Mods = {{Pid(1), kMost}, {Pid(1), kMost}}, .Free = kMost},
        {.Name = "bonus modifiers need a foothold",
         .Mods = {{Pid(1), 4, "", Bid(3)}, {Pid(1), 4, "", Bid(4)}, {Pid(1), 4, "", Bid(99)}},
         .Free = 10,
         .Restricted = {{Bid(3), 4}}},
        {.Name = "a subtraction after a modifier removed a restriction",
         .Settings = Local,
         .Mods = {{Pid(1), -3, "", Bid(1)}, {Pid(1), -2}},
         .Free = 4,
         .Restricted = {{Bid(2), 1}}},
        {.Name = "an army cap rounds halves down", .Settings = [](GameSettings& s) { s.ArmyCap = 0.75; }, .Free = 3},
        {.Name = "an army cap long reached",
         .Settings = [](GameSettings& s) { s.ArmyCap = 2; },
         .Standing =
             [](StandingBuilder& b) {
                 // The total on the board no longer fits an int. Wrapped to 32 bits it would come
                 // to 0 and leave the income of 10 untouched, instead of cutting it to nothing.
                 b.Own(1, {1, 2}, kMost);
             },
         .Free = 0},
        {.Name = "sanctions compound and round halves up",
         .Settings = SanctionsOf(0.5),
         .Standing = SanctionsAgainst({1, 2, 1}),
         .Free = 3},
        {.Name = "sanctions above 100%", .Settings = SanctionsOf(1.5), .Standing = SanctionsAgainst({1}), .Free = 0},
        {.Name = "negative sanctions",
         .Settings = SanctionsOf(-1, 5995),
         .Standing = SanctionsAgainst({1}),
         .Free = 10000},
    };
    for (const IncomeCase& scene : cases) {
        const PlayerIncome income = IncomeOf(scene);
        EXPECT_EQ(income.FreeArmies, scene.Free) << scene.Name;
        EXPECT_EQ(income.BonusRestrictions, scene.Restricted) << scene.Name;
    }
}

TEST(Income, IsExplainedLineByLine) {
    // Base 6000 + 3 - 2 + 2 from cities makes 6003. The {Levy} line is reported although player 1
    // has no foothold in bonus 4, and its 4 armies are not counted. The cap allows 6003 less 4
    // armies on the board, 5999. Doubling that would pass 10000, so sanctions add 4001, and the 7
    // from cards come on top of the limit: 10007.
    const IncomeCase scene{.Settings =
                               [](GameSettings& settings) {
                                   SanctionsOf(-1, 6000)(settings);
                                   settings.BonusArmyPer = 3;
                                   settings.ArmyCap = 1;
                                   settings.OverriddenBonuses[Bid(2)] = -2;
                               },
                           .Mods = {{Pid(1), 4, "{Levy}", Bid(4)}},
                           .Standing = [](StandingBuilder& standing) { SanctionsAgainst({1})(standing.Cities(1, 2)); }};
    std::vector<std::string> lines;
    const PlayerIncome income = IncomeOf(
        scene, [&](const auto& label, const auto& value) { lines.push_back(label + "=" + value); }, 7);
    // Checks order as well as content. The note carries no value, hence its bare trailing equals
    // sign.
    EXPECT_THAT(lines, ElementsAre("Bonus armies for 4 territories (if more than base armies)=1", "Base armies=6000",
                                   "Controls bonus \"Bonus 1\"=3", "Controls bonus \"Bonus 2\"=-2", "From cities=2",
                                   "{Levy}=4", "Apply army cap=-4", "Note: Sanctions Card caps income at 10k=",
                                   "Sanctions Card=4001", "Reinforcement Card=7"));
    EXPECT_EQ(income.Total(), 10007);
    EXPECT_TRUE(income.ArmyCapInEffect());
    // Without cap, sanctions and cards, the plain sum of 6003 is left.
    EXPECT_EQ(IncomeOf(scene, {}, 0, /*unrestrained=*/true).Total(), 6003);
}

PlayerIncome MakeIncome(int free, const Restrictions& restrictions) {
    PlayerIncome income;
    income.FreeArmies = free;
    for (const auto& [bonusID, armies] : restrictions) {
        income.AddBonusArmies(bonusID, armies);
    }
    return income;
}

// Armies go one at a time in rounds, starting with bonus 3. Taking 4 costs each of the three pools
// one army and then bonus 3 its second, and a restriction that reaches 0 disappears instead of
// staying as a zero entry.
TEST(PlayerIncome, SubtractionTakesEvenlyAndLowerBonusIDsFirst) {
    const struct {
        int Subtracted;
        int Free;
        Restrictions Left;
    } cases[] = {
        {1, 4, {{Bid(7), 3}, {Bid(3), 1}}},
        {3, 3, {{Bid(7), 2}, {Bid(3), 1}}},
        {4, 3, {{Bid(7), 2}}},
        {8, 1, {}},
        {9, 0, {}},
    };
    for (const auto& [subtracted, free, left] : cases) {
        PlayerIncome income = MakeIncome(4, {{Bid(7), 3}, {Bid(3), 2}});
        income.SubtractArmies(subtracted);
        EXPECT_EQ(income.FreeArmies, free) << subtracted;
        EXPECT_EQ(income.BonusRestrictions, left) << subtracted;
    }
}

class Tracker : public testing::Test {
protected:
    /// Territory 2 lies in both bonuses and territory 4 in neither.
    const MapDetails _map = MapBuilder::Line(4).Bonus(1, 0, {1, 2}).Bonus(2, 0, {2, 3});
};

TEST_F(Tracker, RefusesWhatTheIncomeCannotPayUnlessToldToOverdraw) {
    PlayerIncomeTracker tracker(MakeIncome(5, {}), _map);
    EXPECT_TRUE(tracker.TryRecordUsedArmies(Tid(1), 5));
    EXPECT_TRUE(tracker.FullyDeployed());
    // A refusal changes nothing, so the overdraft below starts from exactly 5 used.
    const DeploymentOutcome refusal = tracker.TryRecordUsedArmies(Tid(2), 1);
    EXPECT_FALSE(refusal);
    EXPECT_EQ(refusal.NumShort, 1);
    EXPECT_EQ(refusal.Reason, "freeAvail < numArmies && !allowNegative  freeAvail=0 numArmies=1");

    EXPECT_TRUE(tracker.TryRecordUsedArmies(Tid(2), 1, true));
    EXPECT_TRUE(tracker.OverDeployed() && tracker.OverDeployedStrict() && !tracker.FullyDeployed());
    EXPECT_EQ(tracker.RemainingUndeployed(), -1);
    // Armies can be taken back only from a territory that has them: territory 2 holds 1, so
    // removing 2 fails, while territory 1 holds 5. That leaves 5 + 1 - 2 = 4 used out of 5.
    EXPECT_FALSE(tracker.TryRecordUsedArmies(Tid(2), -2));
    EXPECT_TRUE(tracker.TryRecordUsedArmies(Tid(1), -2));
    EXPECT_THAT(tracker.FreeProgress(), Pair(4, 5));
}

TEST_F(Tracker, OnlyTheFirstBonusWithRoomPays) {
    // Territory 2 is in both bonuses, and bonus 1 pays first although the income lists bonus 2
    // first. Of 5 armies it covers 3, and the other 2 fall on the single free army, so the whole
    // order is refused and nothing is recorded.
    PlayerIncomeTracker tracker(MakeIncome(1, {{Bid(2), 2}, {Bid(1), 3}}), _map);
    EXPECT_EQ(tracker.TryRecordUsedArmies(Tid(2), 5).Reason,
              "avail < used2 && !allowNegative, avail=3 used2=2 numArmies=5 used=0 avail2=1 toUse=3");
    EXPECT_EQ(tracker.TotalArmiesDeployed(), 0);
    EXPECT_EQ(tracker.MaxAdditionalCanDeployOn(Tid(2)), 4);

    EXPECT_TRUE(tracker.TryRecordUsedArmies(Tid(2), 3));
    EXPECT_EQ(tracker.MaxAdditionalCanDeployOn(Tid(2)), 1);
    EXPECT_TRUE(tracker.TryRecordUsedArmies(Tid(2), 1));
    EXPECT_THAT(tracker.RestrictedBonusProgress(),
                ElementsAre(PlayerIncomeProgress{Bid(2), 1, 2}, PlayerIncomeProgress{Bid(1), 3, 3}));
    EXPECT_FALSE(tracker.TryRecordUsedArmies(Tid(4), 2));
}

TEST_F(Tracker, ABonusWithRoomAgainTakesOverFreeArmies) {
    PlayerIncomeTracker tracker(MakeIncome(5, {{Bid(1), 3}}), _map);
    // Bonus 1 pays 3 and free armies 1. With the bonus full, the 2 armies on territory 2 are free
    // ones as well.
    tracker.TryRecordUsedArmies(Tid(1), 4);
    tracker.TryRecordUsedArmies(Tid(2), 2);
    EXPECT_FALSE(tracker.TryRemoveUsedArmies(Tid(1), 5));
    // Emptying territory 1 makes room in bonus 1, so the 2 armies on territory 2 move over to it
    // and all 5 free armies are available again.
    EXPECT_TRUE(tracker.TryRemoveUsedArmies(Tid(1), 4));
    EXPECT_EQ(tracker.ArmiesDeployedToBonus(Bid(1)), 2);
    EXPECT_EQ(tracker.FreeArmiesUndeployed(), 5);
    EXPECT_EQ(tracker.RemainingUndeployed(), 6);
}

TEST_F(Tracker, KeepsItsBooksWhenTheIncomeChanges) {
    PlayerIncomeTracker tracker(std::nullopt, _map);
    // A tracker may be created before its income is known, but recording armies needs one.
    EXPECT_THROW(tracker.TryRecordUsedArmies(Tid(1), 1), AssertFailedException);
    tracker.SupplyIncome(MakeIncome(5, {{Bid(1), 3}}));
    tracker.TryRecordUsedArmies(Tid(1), 3);
    // Replacing the income keeps the recorded armies. Bonus 1 now has 3 used of 2, which the
    // strict check reports, while the overall 3 of 7 is not overdrawn.
    tracker.SupplyIncome(MakeIncome(5, {{Bid(1), 2}}));
    EXPECT_TRUE(tracker.OverDeployedStrict());
    EXPECT_FALSE(tracker.OverDeployed());
    // Clears the deployments but keeps the latest income, 5 + 2 = 7.
    tracker.Reset();
    EXPECT_EQ(tracker.RemainingUndeployed(), 7);
}

}  // namespace
}  // namespace quorvel::test
