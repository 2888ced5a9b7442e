/*
 * Checks which settings let luck into a game and how they are mended. MakePureSkill compares
 * settings with a map and returns a plan, whose Description lists the changes, whose MakeChanges
 * applies them to the settings passed in, and whose Obstacles name what no change of settings can
 * cure. IsPureSkill gives the plain verdict, so the tests call it before and after. BarelyPure and
 * FiveBonuses fit together: the overridden bonuses are chosen for that map.
 */
#include "shared/model/settings/pure_skill.hpp"

#include <gmock/gmock.h>

#include "shared/model/cards/card_game.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel {
namespace {

using namespace test;

/// Five bonuses worth 3 each, of which two may be lowered.
MapDetails FiveBonuses() {
    MapDetails map;
    for (int id = 1; id <= 5; ++id) {
        map.Bonuses[Bid(id)] = {.ID = Bid(id), .Name = fmt::format("B{}", id), .Amount = 3};
    }
    return map;
}

/// As close to the limits as pure skill allows.
GameSettings BarelyPure() {
    GameSettings settings;
    settings.AutomaticTerritoryDistribution = false;
    settings.MoveOrder = MoveOrderEnum::NoLuckCycle;
    // The second argument is the minimum of pieces per turn and the third the weight. Gift and
    // bomb guarantee 1 + 2 = 3 pieces, exactly the number received, so nothing is left to chance.
    settings.SetCard(CardGameGift(4, 1, 1, 0));
    settings.SetCard(CardGameBomb(4, 2, 1, 0));
    // With weight 0 this card is never drawn, so its minimum of 5 must not count towards the
    // guaranteed pieces.
    settings.SetCard(CardGameAirlift(4, 5, 0, 0));
    settings.NumberOfCardsToReceiveEachTurn = 3;
    // Bonus 1 sits at the highest value allowed, 5. Bonuses 2 and 3 are the two that may be
    // lowered. Bonus 99 is not on the map, so its 50 must be ignored.
    settings.OverriddenBonuses = {{Bid(1), 5}, {Bid(2), 0}, {Bid(99), 50}, {Bid(3), 2}};
    return settings;
}

TEST(PureSkill, EachSourceOfLuckIsFoundAndRemoved) {
    const MapDetails map = FiveBonuses();
    EXPECT_TRUE(IsPureSkill(BarelyPure(), map));
    EXPECT_EQ(MakePureSkill(BarelyPure(), map).Description(), "");

    // The cases stand in the order in which Description prints its lines, because the last check
    // joins them all. A fourth card per turn exceeds the 3 guaranteed; the cure is one piece each
    // of the two weighted cards, hence 2. Lowering bonus 4 makes a third lowered bonus, one too
    // many.
    const std::pair<void (*)(GameSettings&), std::string> cases[] = {
        {[](GameSettings& s) { s.LuckModifier = 0.0001; }, "Luck modifier will be set to 0"},
        {[](GameSettings& s) { s.AutomaticTerritoryDistribution = true; },
         "Players will get to pick their territories"},
        {[](GameSettings& s) { s.RoundingMode = RoundingModeEnum::WeightedRandom; },
         "Rounding mode will be set to Straight Round"},
        {[](GameSettings& s) { s.MoveOrder = MoveOrderEnum::Cycle; }, "Move order will be set to No Luck Cyclic"},
        {[](GameSettings& s) { s.NumberOfCardsToReceiveEachTurn = 4; },
         "Number of cards to receive each turn will be set to 2 and card minimums will be set to 1"},
        {[](GameSettings& s) { s.DistributionModeID = DistributionMode::CustomScenario; },
         "Distribution mode will be set to Random Warlords"},
        {[](GameSettings& s) { s.OverriddenBonuses[Bid(1)] = 6; },
         R"(Overridden bonus "B1" will be reduced from 6 to 5)"},
        {[](GameSettings& s) { s.OverriddenBonuses[Bid(4)] = 2; }, R"(Overriden bonus "B4" will be reset)"},
    };
    GameSettings spoiledEveryWay = BarelyPure();
    std::string allLines;
    for (const auto& [spoil, line] : cases) {
        SCOPED_TRACE(line);
        GameSettings settings = BarelyPure();
        spoil(settings);
        // The plan is only computed here, so the settings still fail the check below until
        // MakeChanges runs.
        const PureSkillPlan plan = MakePureSkill(settings, map);
        EXPECT_EQ(plan.Description(), line + "\n");
        EXPECT_FALSE(IsPureSkill(settings, map));
        plan.MakeChanges(settings);
        EXPECT_TRUE(IsPureSkill(settings, map));

        // The cases touch different settings, so they can pile up in one object without undoing
        // each other.
        spoil(spoiledEveryWay);
        allLines += line + "\n";
    }
    EXPECT_EQ(MakePureSkill(spoiledEveryWay, map).Description(), allLines);
}

TEST(PureSkill, ChangesNoCardOfTheSettingsItWasCopiedFrom) {
    GameSettings source = BarelyPure();
    // Nine is more than the guaranteed 3, which forces the plan to rewrite the card minimums.
    source.NumberOfCardsToReceiveEachTurn = 9;
    GameSettings copy = source.Clone();
    MakePureSkill(copy, FiveBonuses()).MakeChanges(copy);
    EXPECT_EQ(copy.GetCard<CardGameBomb>().MinimumPiecesPerTurn, 1);
    // Clone must copy the cards themselves: if both settings shared them, the bomb's minimum would
    // fall from 2 to 1 here as well.
    EXPECT_EQ(source.GetCard<CardGameBomb>().MinimumPiecesPerTurn, 2);
}

TEST(PureSkill, SaysWhatItCannotMend) {
    MapDetails map = FiveBonuses();
    map.FamilyForClient = MapFamily{.IsBlacklisted = true};
    GameSettings settings = BarelyPure();
    settings.Mods.emplace(ModIDType(1), ModGame());
    // Something that can be mended stands beside the two obstacles, to show that they do not stop
    // MakeChanges from doing the rest.
    settings.LuckModifier = 0.5;

    const PureSkillPlan plan = MakePureSkill(settings, map);
    plan.MakeChanges(settings);
    EXPECT_EQ(settings.LuckModifier, 0);
    EXPECT_THAT(plan.Obstacles, testing::ElementsAre(testing::HasSubstr("mods"), testing::HasSubstr("map")));
    // Each obstacle is enough alone: first the map with settings that are otherwise fine, then the
    // mods with an ordinary map and the luck already set to 0.
    EXPECT_FALSE(IsPureSkill(BarelyPure(), map));
    EXPECT_FALSE(IsPureSkill(settings, FiveBonuses()));
}

}  // namespace
}  // namespace quorvel
