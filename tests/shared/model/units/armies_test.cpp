/*
 * Pins the arithmetic, combat, text and binary behaviour of Armies, a number of armies together
 * with a list of special units. Many expected results are Armies values themselves, so those
 * checks rest on its equality, which matches units by ID and ignores their order. Custom supplies
 * units whose powers and combat order come from JSON metadata, which lets a test place a unit
 * before or after the commander and the bosses.
 */
#include "shared/model/units/armies.hpp"

#include <limits>

#include <gmock/gmock.h>

#include "shared/model/units/bosses.hpp"
#include "shared/model/units/custom_special_unit.hpp"
#include "tests/support/binary.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {
namespace {

using testing::ThrowsMessage;

constexpr int kMost = std::numeric_limits<int>::max();

std::shared_ptr<CustomSpecialUnit> Custom(std::string metadata, std::optional<int> health = std::nullopt) {
    auto unit = CustomSpecialUnit::Create(Pid(1));
    unit->SetMetadata(std::move(metadata));
    unit->Health = health;
    return unit;
}

TEST(Armies, FogShowsAsASentinelThatCannotBeBuiltOn) {
    const Armies fogged = Armies::CreateFogged();
    EXPECT_EQ(fogged.NumArmies(), -404040404);
    EXPECT_EQ(fogged.AttackPowerOr(3), 3);
    EXPECT_FALSE(fogged.IsEmpty());
    EXPECT_EQ(fogged.Add(Armies(5)), fogged);
    EXPECT_EQ(Armies(5).Subtract(fogged), Armies(5));
    // Numbers within 100000 of the sentinel are refused, both ends included: -404040404 - 100000
    // is -404140404. One step further out, -404140405 is accepted.
    EXPECT_THROW(Armies(-404140404), AssertFailedException);
    EXPECT_THROW(Armies(-403940404), AssertFailedException);
    EXPECT_NO_THROW(Armies(-404140405));
    EXPECT_NO_THROW(Armies(-403940403));
}

TEST(Armies, ArithmeticFollowsUnitsByID) {
    const SpecialUnitPtr first = Commander::Create(Pid(1));
    const SpecialUnitPtr second = Commander::Create(Pid(2));
    const Armies both = Armies(4, {first}).Add(Armies(6, {second}));
    EXPECT_EQ(both, Armies(10, {second, first}));
    EXPECT_NE(both, Armies(10, {first, first}));
    // The armies stop at 0 (10 - 15), and a clone removes the original because it keeps the same
    // ID.
    EXPECT_EQ(both.Subtract(Armies(15, {first->Clone()})), Armies(0, {second}));
    EXPECT_EQ(Armies::Cap(both, Armies(5)), Armies(5));
    // Cap takes the lower army count and keeps the units present on both sides, so a limit of 50
    // still leaves 10.
    EXPECT_EQ(Armies::Cap(both, Armies(50, {second})), Armies(10, {second}));
    EXPECT_EQ(Armies(1, {first}).SwapSpecialUnit(first->ID, second), Armies(1, {second}));
}

TEST(Armies, SumsAndPowersSaturate) {
    EXPECT_EQ(Armies(kMost).Add(Armies(5)), Armies(kMost));
    EXPECT_EQ(Armies(kMost, {Commander::Create(Pid(1)), Custom("{}")}).DefensePower(), kMost);
}

TEST(Armies, UnitsModifyPowerInStableCombatOrder) {
    const auto doubler = [](int order) {
        return Custom(fmt::format(R"({{"AttackPower":0,"AttackPowerPercentage":2,"CombatOrder":{}}})", order));
    };
    const SpecialUnitPtr commander = Commander::Create(Pid(1));
    EXPECT_EQ(Armies(5, {commander, doubler(1)}).AttackPower(), 5 * 2 + 7);
    // The doubler now ties with the commander in combat order, and list order settles it:
    // commander first gives (5 + 7) * 2 = 24, doubler first gives 17. A sort that is not stable
    // could swap the two.
    EXPECT_EQ(Armies(5, {commander, doubler(10000)}).AttackPower(), (5 + 7) * 2);
    EXPECT_EQ(Armies(5, {doubler(10000), commander}).AttackPower(), 5 * 2 + 7);
    EXPECT_EQ(Armies(5, {doubler(1)}).DefensePower(), 15);
    EXPECT_EQ(Armies(5, {Custom(R"({"AttackPower":0,"AttackPowerPercentage":1.5})")}).AttackPower(), 8);
}

TEST(Armies, DamageKillsArmiesThenUnitsInCombatOrder) {
    const SpecialUnitPtr commander = Commander::Create(Pid(1));
    const SpecialUnitPtr boss1 = Boss1::Create(Pid(1));
    const SpecialUnitPtr boss2 = Boss2::Create(Pid(1));
    const SpecialUnitPtr fragile = Custom(R"({"DamageToKill":0,"CombatOrder":20000})");
    // Armies absorb damage first, then units by combat order, not list order: of 409, 10 go to the
    // armies and 399 wound the boss, although the commander is listed first. At 416 the boss takes
    // 400 and the 6 left are too few for the commander's 7, so it lives and no wound is recorded.
    // A unit that needs 0 damage survives 9, while one army still stands, but dies at 10.
    const struct {
        Armies Stack;
        int Damage;
        Armies Killed;
        int Wound = 0;
    } cases[] = {
        {Armies(10), 9, Armies(9)},
        {Armies(10), 25, Armies(10)},
        {Armies(10, {commander}), 16, Armies(10)},
        {Armies(10, {commander}), 17, Armies(10, {commander})},
        {Armies(10, {commander, boss1}), 409, Armies(10), 399},
        {Armies(10, {commander, boss1}), 416, Armies(10, {boss1})},
        {Armies(10, {commander, boss1}), 417, Armies(10, {boss1, commander})},
        {Armies(10, {fragile}), 9, Armies(9)},
        {Armies(10, {fragile}), 10, Armies(10, {fragile})},
        {Armies(10, {fragile, boss2}), 25, Armies(10)},  // The boss passes on -5, which spares even this unit.
    };
    for (const auto& [stack, damage, killed, wound] : cases) {
        SCOPED_TRACE(fmt::format("{} hit by {}", stack.ToString(), damage));
        Dictionary<Guid, int> wounds;
        EXPECT_EQ(stack.CalculateKilled(damage, wounds), killed);
        // The size is checked before the lookup below, because indexing an absent key adds it with
        // the value 0.
        EXPECT_EQ(wounds.size(), wound > 0 ? 1u : 0u);
        EXPECT_EQ(wounds[boss1->ID], wound);
    }
}

TEST(Armies, ReadsAsASentence) {
    const auto name = [](PlayerIDType id) { return "P" + id.ToString(); };
    // Player 1 is the viewer, so an owner is named for the boss of player 2 but not for the one
    // the viewer owns.
    const Armies stack(1,
                       {Boss1::Create(Pid(2)), Boss3::Create(Pid(1), 3), Custom(R"({"Name":"Tank","includeA":true})")});
    EXPECT_EQ(stack.FormatArmies(true, false, name, Pid(1), true),
              "1 army plus boss 400/400 owned by P2, boss clone clone, and a Tank");
    EXPECT_EQ(Armies(50, {Commander::Create(Pid(1))}).FormatArmies(false, true, name),
              "50% armies plus P1 (commander)");
    EXPECT_EQ(Armies::CreateFogged().FormatArmies(true, false, name), "An unknown number of armies");
    EXPECT_EQ(Armies::FormatIntArmies(0, "neutral"), "0 neutral armies");
    EXPECT_EQ(Boss4::Create(Pid(1))->ReadableString(true, name, true), "Boss");
}

TEST(Armies, TextFormKeepsEveryKindOfUnit) {
    const std::string id = "01020304-0506-0708-090a-0b0c0d0e0f10";
    const std::string text = fmt::format(
        "3|cmdr,{0},7,|b1,{0},7,250|b2,{0},7,2|b3,{0},7,3|b4,{0},7,9|cust,{0},7,30=7B7D|cust,{0},7,=7B7D", id);
    const Armies armies = Armies::DeserializeFromString(text);
    // One term for the armies and one for each unit in text order. The b1 unit fights with the 250
    // in its text, while b2 at 2 and b3 at 3 count 60 and 80.
    EXPECT_EQ(armies.AttackPower(), 3 + 7 + 250 + 60 + 80 + 9 + 10 + 10);
    EXPECT_EQ(armies.SerializeToString(), text);
    EXPECT_EQ(armies.SpecialUnits()[0]->SerializeToString(true), "cmdr,,,");
    // With the flag set, the owner 7 in the text is not taken over.
    EXPECT_EQ(SpecialUnit::DeserializeFromString("b2," + id + ",7,2", true)->OwnerID, Pid(0));
    EXPECT_EQ(Armies::DeserializeFromString("-404040404|junk"), Armies::CreateFogged());

    for (const std::string& damaged : {std::string(), std::string("1|"), std::string("1|b9,,,"), std::string("1|cmdr"),
                                       "1|cust," + id + ",7,7B7D", "1|b1," + id + ",7,x"}) {
        EXPECT_THROW(Armies::DeserializeFromString(damaged), std::exception) << damaged;
    }
}

TEST(Armies, BinaryFormHoldsUnitsFromVersion107) {
    const auto custom = CustomSpecialUnit::CreateForScenario();
    custom->Health = 30;
    custom->OwnerID = Pid(7);
    const Armies armies(5, {Commander::CreateForScenario(), Boss1::CreateForScenario(), Boss2::CreateForScenario(),
                            Boss3::CreateForScenario(), Boss4::CreateForScenario(), custom});
    // After the fog byte, the army count and the unit count 06, each unit gives its kind, its own
    // values, its ID and its owner. Version 106 ends after the army count, so the units are lost
    // there.
    ExpectWire(armies,
               fmt::format("00 #5 06  01 {0} #0  02 #400 {0} #0  03 #1 {0} #0  04 #1 {0} #0  05 #400 {0} #0  06 01 #30 "
                           "01 '{{}}' {0} #7",
                           "#0 #0 #0 #0"),
               107);
    ExpectWire(armies, "00 #5", 106);
    // The fog byte carries the state: the number goes out as 0, not as the sentinel.
    ExpectWire(Armies::CreateFogged(), "01 #0 00");
    EXPECT_THAT([] { DeserializeBinaryHelper<Armies>(Hex("00 #5 01 07")); },
                ThrowsMessage<std::exception>("Unexpected token 7"));
}

TEST(Armies, MoreUnitsThanTheCountByteHoldsAreNotWritten) {
    const SpecialUnitPtr unit = Commander::Create(Pid(1));
    // The unit count is a single byte, so 255 is the most it can hold; 256 would wrap to 0, and
    // writing has to fail instead.
    const Armies full(0, SpecialUnitList(255, unit));
    EXPECT_EQ(DeserializeBinaryHelper<Armies>(SerializeBinaryHelper(full)), full);
    EXPECT_THROW(SerializeBinaryHelper(Armies(0, SpecialUnitList(256, unit))), AssertFailedException);
}

}  // namespace
}  // namespace quorvel::test
