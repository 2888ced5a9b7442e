/*
 * Checks how special units behave outside a full turn: bosses are asked what they order after
 * deployment or on death, and wounds, stored metadata and limits on values from mods are tried on
 * units directly. The turn-based boss tests share one helper, which builds a small game at a given
 * turn, calls PostDeploy and returns the orders that the boss passed to the callback. Damage and
 * growth give back another unit, so a test must carry on with the returned one to see the change.
 */
#include <cmath>

#include <gmock/gmock.h>

#include "shared/foundation/core/random.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/model/mods/script_error.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/orders/special_orders.hpp"
#include "shared/model/units/bosses.hpp"
#include "shared/model/units/custom_special_unit.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

/// The human holds the first territory of three, and the boss stands on the last.
OrderList OrdersAfterDeploy(const SpecialUnit& boss, int turn) {
    const GameZk game = GameBuilder(MapBuilder::Line(3)).AI(2).Player(1).TurnsPlayed(turn);
    // Player 2 has 5 armies on each of its territories, the base of sums such as 5 + 22 in the
    // test of the fourth boss.
    const GameStanding standing = StandingBuilder(game).Own(1, {1}).Own(2, {2, 3}, 5);
    OrderList orders;
    boss.PostDeploy(game.LinkedMap(), game, standing, Tid(3), [&](OrderPtr order) { orders.push_back(order); });
    return orders;
}

TEST(Bosses, TheFirstDeploysEveryFifthTurn) {
    const auto boss = Boss1::Create(Pid(2));
    // Turn 0 is a multiple of five as well, yet no order may come of it.
    EXPECT_THAT(OrdersAfterDeploy(*boss, 0), IsEmpty());
    EXPECT_THAT(OrdersAfterDeploy(*boss, 7), IsEmpty());
    EXPECT_TRUE(OrdersAfterDeploy(*boss, 5).at(0)->OrderEquals(GameOrderDeploy(Pid(2), 10, Tid(3), true)));
    EXPECT_EQ(OrdersAfterDeploy(*boss, 15).at(0)->As<GameOrderDeploy>().NumArmies, 36);
}

TEST(Bosses, TheSecondGrowsOnTurnsTenAndThirteen) {
    // Not const, because StageUp returns the grown boss and the loop goes on with it: the boss
    // asked about turns 12 and 13 is the one that grew after turn 10.
    SpecialUnitPtr boss = Boss2::Create(Pid(2));
    for (const int turn : {10, 13}) {
        EXPECT_THAT(OrdersAfterDeploy(*boss, turn - 1), IsEmpty());
        EXPECT_EQ(OrdersAfterDeploy(*boss, turn).at(0)->As<GameOrderBossEvent>().BossIndex, 2);
        boss = boss->TryAs<Boss2>()->StageUp();
    }
    EXPECT_EQ(boss->TextOverHead(), "300");
    EXPECT_THAT(OrdersAfterDeploy(*boss, 99), IsEmpty());
    // Two growths reach the last stage, so a third is refused by an assertion.
    EXPECT_THROW(boss->TryAs<Boss2>()->StageUp(), AssertFailedException);
}

TEST(Bosses, TheThirdLeavesAtMostOneCloneAtEachDistance) {
    const GameZk game = GameBuilder(MapBuilder::Line(60));
    const GameStanding standing = StandingBuilder(game).Unit(2, Commander::Create(Pid(1)));
    // The seed keeps any random choice of places the same from run to run.
    const ScopedRandomSeed seed(1);
    for (const int stage : {1, 2, 3}) {
        OrderList orders;
        Boss3::Create(Pid(2), stage)
            ->OnKilled([&](OrderPtr order) { orders.push_back(order); }, Tid(1), game.LinkedMap(), standing);
        if (stage == 3) {
            EXPECT_THAT(orders, IsEmpty());
            continue;
        }
        const auto& clones = orders.at(0)->As<GameOrderBossEvent>().ModifyTerritories;
        // A boss killed at stage 1 leaves 4 clones, and one killed at stage 2 leaves 3.
        EXPECT_THAT(clones, SizeIs(5 - stage));
        // The walk starts at the commander's territory and demands a strict rise, so no two clones
        // share a territory. On a line measured from territory 1, that also means that no two
        // share a distance.
        TerritoryIDType previous = Tid(2);
        for (const TerritoryModification& clone : clones) {
            EXPECT_GT(clone.TerritoryID, previous);
            previous = clone.TerritoryID;
            EXPECT_EQ(clone.SetOwnerOpt, Pid(2));
            EXPECT_EQ(clone.SetArmiesTo, 0);
            EXPECT_EQ(clone.AddSpecialUnits.at(0)->TryAs<Boss3>()->Stage, stage + 1);
        }
    }
}

TEST(Bosses, TheFourthAlternatesItsRaidsAndLaterMakesBoth) {
    const auto boss = Boss4::Create(Pid(2));
    const auto raids = [&](int turn) {
        // at(0) throws when the boss gives no order, so the quiet turn 25 is asked through
        // OrdersAfterDeploy instead.
        return OrdersAfterDeploy(*boss, turn).at(0)->As<GameOrderBossEvent>().ModifyTerritories;
    };
    const auto reinforce = [](int armies) {
        return TerritoryModification{.TerritoryID = Tid(2), .SetArmiesTo = armies};
    };
    const auto seize = [](int armies) { return TerritoryModification{Tid(1), Pid(2), armies}; };
    EXPECT_THAT(raids(6), ElementsAre(reinforce(5 + 22)));
    EXPECT_THAT(raids(9), ElementsAre(seize(21)));
    EXPECT_THAT(raids(24), ElementsAre(reinforce(5 + 88), seize(56)));
    EXPECT_THAT(raids(27), SizeIs(2));
    EXPECT_THAT(OrdersAfterDeploy(*boss, 25), IsEmpty());
}

TEST(SpecialUnits, AWoundMakesAChangedCopy) {
    const auto boss = Boss4::Create(Pid(2));
    const SpecialUnitPtr wounded = boss->ApplyDamage(150);
    EXPECT_EQ(wounded->ID, boss->ID);
    // 400 less 150 leaves 250, of which 249 can be lost before the unit dies.
    EXPECT_EQ(wounded->CanTakeDamageWithoutDying(), 249);
    EXPECT_EQ(boss->Health, 400);
    EXPECT_FALSE(wounded->SpecialUnitEquals(*boss));
    EXPECT_FALSE(Boss1::CreateForScenario()->SpecialUnitEquals(*Boss4::CreateForScenario()));

    const auto custom = CustomSpecialUnit::Create(Pid(1));
    // A custom unit refuses damage until its Health is set; 30 less 12 then shows as 18 over its
    // head.
    EXPECT_THROW(custom->ApplyDamage(1), AssertFailedException);
    custom->Health = 30;
    EXPECT_EQ(custom->ApplyDamage(12)->TextOverHead(), "18");
    EXPECT_THROW(Commander::Create(Pid(1))->ApplyDamage(1), std::runtime_error);
}

TEST(CustomUnits, MissingMetadataHasDefaultsAndMalformedMetadataFailsOnUse) {
    const auto unit = CustomSpecialUnit::Create(Pid(1));
    EXPECT_EQ(unit->Properties().Name, "CustomSpecialUnit");
    EXPECT_EQ(unit->DamageOrder(), 3000);
    EXPECT_TRUE(unit->CanBeGiftedViaGiftCard() && unit->CanBeAirlifted(true));
    // An array is well-formed JSON but not an object with properties. SetMetadata takes it, and
    // the failure comes when a property is read.
    unit->SetMetadata("[]");
    EXPECT_THROW(unit->DamageOrder(), JsonValueException);
}

TEST(CustomUnits, ABuilderWritesEveryPropertyAndACopyKeepsItsMod) {
    auto builder = CustomSpecialUnitBuilder::Create(Pid(1));
    builder.Name = "Tank";
    builder.AttackPowerPercentage = 2.5;
    builder.CanBeAirliftedToSelf = true;
    builder.ModData = "x";
    const auto unit = builder.Build(ModIDType(9));
    // The whole text is compared, so the order of the keys, short names such as airself and the
    // values left at their defaults are all part of the stored form.
    EXPECT_EQ(unit->Metadata(),
              R"({"AttackPowerPercentage":2.5,"DefensePowerPercentage":1,"Name":"Tank","AttackPower":0,)"
              R"("DefensePower":0,"CombatOrder":0,"DamageToKill":0,"DamageAbsorbedWhenAttacked":0,"gift":false,)"
              R"("trans":false,"airself":true,"airteam":false,"ModData":"x","ModID":9})");

    const auto copy = CustomSpecialUnitBuilder::CreateCopy(*unit).Build(ModIDType(10));
    // The copy is built for mod 10, yet its properties must equal those of the unit built for mod
    // 9; its ID is new.
    EXPECT_EQ(copy->Properties(), unit->Properties());
    EXPECT_NE(copy->ID, unit->ID);
}

TEST(CustomUnits, APictureMustBeAPlainFileOfTheUnitsMod) {
    auto builder = CustomSpecialUnitBuilder::Create(Pid(1));
    for (const char* name : {"../other/a.png", "/etc/passwd", "..", "a\\b.png", "https://host/a.png", "%2e%2e", ""}) {
        builder.ImageFilename = name;
        // Build accepts these names, and the refusal shows as an empty Image.
        EXPECT_FALSE(builder.Build(ModIDType(9))->Image()) << name;
    }
    builder.ImageFilename = "big tank.png";
    EXPECT_EQ(builder.Build(ModIDType(9))->Image().value().Filename, "big tank.png");
    // Even a good name gives no picture when the unit is built for no mod.
    EXPECT_FALSE(builder.Build()->Image());
}

TEST(CustomUnits, ModsCannotWriteNonsense) {
    using Builder = CustomSpecialUnitBuilder;
    // NaN compares false with every number, so a bare check for less than zero would let it
    // through.
    for (const float factor : {-0.5f, NAN, INFINITY}) {
        EXPECT_THROW(Builder::ValidateModSet_AttackPowerPercentage(factor), ScriptError);
    }
    EXPECT_NO_THROW(Builder::ValidateModSet_DamageToKill(0));
    EXPECT_THROW(Builder::ValidateModSet_OwnerID(GameBuilder().Player(1), Pid(0)), ScriptError);
}

}  // namespace
}  // namespace quorvel::test
