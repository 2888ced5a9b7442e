/*
 * Supplies level definitions and one reusable starting position, all as plain data that Build
 * turns into game templates. An entry names what differs from Definition's defaults, so an unset
 * Fog means Foggy. Levels with a Scenario place armies by slot, where slot 0 is the player and the
 * AIs follow from 1; those without one name a random distribution. Settings for which Definition
 * has no field go through the Rules hook, which runs after the declared rules are applied.
 */
#include "shared/model/cards/card_game.hpp"
#include "shared/model/templates/template_definition.hpp"

namespace quorvel::BuiltInTemplate {
namespace {

// Matches the signature of Definition::Rules, so Levels 1 and 2 use it directly as their hook,
// while Level 3 calls it from a lambda.
void StandGuard(GameTemplate& rules) {
    rules.OneArmyStandsGuard = true;
}

// The extra argument keeps this from being a hook itself. Rules is a plain function pointer, so a
// level wraps the call in a lambda that captures nothing and has its team count written in the
// body.
void Challenge(GameTemplate& rules, int fixedTeams) {
    // Set here and not through StandGuard, so a change to that function does not reach the
    // challenge levels.
    rules.OneArmyStandsGuard = true;
    rules.AllowTransferOnly = true;
    rules.AllowAttackOnly = true;
    // Must agree with the distinct values in the level's Teams: {0, 0, 1} goes with 2, and {0, 1,
    // 1, 1, 2, 2, 2} with 3.
    rules.NumberOfFixedTeams = fixedTeams;
}

}  // namespace

// `baseArmy` fills one list per slot, while the other counts are fixed. With 1, slot 0 starts with
// 7 x 1 + 2 x 50 + 60 + 250 + 3 x 120 = 777 armies on 14 territories. No id occurs in two lists,
// and ids in none of them, such as 23 and 154, get no placement.
std::vector<Placement> EuropeChallengeScenario(int baseArmy) {
    // A bare number converts to a Range of one id, so {42, 43} is two territories; a span has to
    // be spelled out, as in Range(35, 41), which is seven.
    return InOrderOfIDs({
        {.Slot = 0, .Armies = baseArmy, .On = {Range(35, 41)}},
        {.Slot = 0, .Armies = 50, .On = {42, 43}},
        {.Slot = 0, .Armies = 60, .On = {44}},
        {.Slot = 0, .Armies = 250, .On = {45}},
        {.Slot = 0, .Armies = 120, .On = {214, 215, 216}},
        {.Slot = 1,
         .Armies = baseArmy,
         .On = {Range(151, 153), Range(155, 162), 164, 165, Range(169, 177), 179, 180, 184, 185, 187, 188, 191, 194}},
        {.Slot = 1, .Armies = 15, .On = {166, 167, 182, 186, 189, 190, 192, 193, 195, 197, 198}},
        {.Slot = 1, .Armies = 10, .On = {163, 168, 178, 181}},
        {.Slot = 1, .Armies = 5, .On = {183}},
        {.Slot = 1, .Armies = 4, .On = {196}},
        {.Slot = 2,
         .Armies = baseArmy,
         .On = {Range(1, 18), 20, 21, Range(24, 33), Range(51, 97), Range(100, 119), Range(123, 125), Range(127, 131),
                Range(133, 146), 148, 149, Range(200, 202), Range(207, 211), 213}},
        {.Slot = 2, .Armies = 45, .On = {22, 99, 120, 121, 122, 126, 150, 199, 203, 204, 205, 206}},
        {.Slot = 2, .Armies = 50, .On = {19}},
        {.Slot = 2, .Armies = 110, .On = {34}},
    });
}

// The player holds territory 13 with 6 armies. The one AI holds 41 territories: 42 armies on 11,
// 19 on 12 and 0 on each of the other 39. With Rules unset, ApplyRules skips the hook.
Definition SurrenderTutorialLevel() {
    return {
        .ID = SurrenderTutorial,
        .Name = "Surrender Tutorial",
        .Description = "Teaches how to surrender",
        .Map = MapConstants::SmallEarthBoardMapMapID,
        .Fog = GameFogLevel::LightFog,
        .AIs = 1,
        .Scenario = InOrderOfIDs({
            {.Slot = 0, .Armies = 6, .On = {13}},
            {.Slot = 1, .Armies = 42, .On = {11}},
            {.Slot = 1, .Armies = 19, .On = {12}},
            {.Slot = 1, .Armies = 0, .On = {1, Range(3, 10), Range(14, 43)}},
        }),
    };
}

// A filled Teams needs an entry for each seat, which is the AIs plus the player: 5 AIs take 6
// entries. MakeSeats reads it with at(), so a shorter list throws when the template is built. Keys
// in Names and Colors are slots, so 1 is the first AI.
std::vector<Definition> QuickLevels() {
    using namespace MapConstants;
    // Designated initializers must follow the order in which Definition declares its fields, or
    // the entry does not compile. Levels 1 and 2 first cover ids 1 to 42 with neutrals and then
    // put the seats on top, so the neutral placement must stay first; Level 1 keeps 42 - 6 - 1 =
    // 35 neutral territories.
    return {
        {
            .ID = Tutorial,
            .Name = "Tutorial",
            .Description = "The tutorial walks new players through their first time playing.",
            .Map = TutorialMapID,
            .Fog = GameFogLevel::NoFog,
            .Scenario = InOrderOfIDs({
                {.Slot = 0, .Armies = 0, .On = {9, 17, 23, 41}},
                {.Slot = kNeutral, .Armies = 2, .On = {4, 5, 11, 15, 26, 31, 32, 36, 40, 42}},
            }),
        },
        {
            .ID = SP1,
            .Name = "Level 1",
            .Description = "Level 1 is designed to be very easy.",
            .Map = SmallEarthMapID,
            .GoldStar = 6,
            .Intro = "You start Level 1 on the verge of capturing the Europe bonus.  You should capture Europe and "
                     "then march into Australia and eliminate the enemy.  Good luck!",
            .Fog = GameFogLevel::NoFog,
            .Rules = StandGuard,
            .AIs = 1,
            .Names = {{1, "AI"}},
            .Colors = {{1, kDarkMagenta}},
            .Scenario = {{.Slot = kNeutral, .Armies = 2, .On = {Range(1, 42)}},
                         {.Slot = 0, .Armies = 1, .On = {4, 9, 17, 23, 31, 41}},
                         {.Slot = 1, .Armies = 1, .On = {13}}},
        },
        {
            .ID = SP2,
            .Name = "Level 2",
            .Description = "Level 2 introduces fog to new players.",
            .Map = SmallEarthMapID,
            .GoldStar = 14,
            .Intro = "This level introduces Fog.  In fog, you can only see territories you are adjacent to.  There "
                     "are two enemies in the fog - your task is to seek out and destroy them.  Don't forget to take "
                     "and defend bonuses!",
            .Rules = StandGuard,
            .AIs = 2,
            .Colors = {{1, kTan}, {2, kDarkGray}},
            .Scenario = {{.Slot = kNeutral, .Armies = 2, .On = {Range(1, 42)}},
                         {.Slot = 0, .Armies = 5, .On = {27}},
                         {.Slot = 1, .Armies = 1, .On = {13}},
                         {.Slot = 2, .Armies = 1, .On = {37}}},
        },
        {
            .ID = SP3,
            .Name = "Level 3",
            .Description = "Level 3 introduces cards and the Earth map.",
            .Map = EarthMapID,
            .Distribution = DistributionMode::RandomWarlordsDistribution,
            .GoldStar = 19,
            .Intro = "This level introduces Cards.  Each turn you take a territory, you get a piece of a card.  Once "
                     "you have the entire card, you can play it for additional armies.  Also note the map is much "
                     "larger.  Good luck!",
            .Rules =
                [](GameTemplate& rules) {
                    StandGuard(rules);
                    // Concerns the distribution, which this level uses in place of a Scenario; its
                    // four seats therefore get no slot in MakeSeats.
                    rules.LimitDistributionTerritories = 1;
                },
            .Cards = {Reinforcement({.Pieces = 3}, 6)},
            .AIs = 3,
        },
        {
            .ID = SP4,
            .Name = "Europe Challenge",
            .Description = "The first of the three challenge levels.",
            .Map = EuropeChallengeMapMapID,
            .GoldStar = 18,
            .Intro = "Your enemy starts with a large stronghold, while your ally quickly loses ground.  It's up to "
                     "you to turn the tide.  This level introduces the Europe map and Airlift card.  The Airlift card "
                     "allows you to do a transfer between any two of your territories.  You can use it to retrieve "
                     "the stacks of 120 in the top left.",
            .Rules = [](GameTemplate& rules) { Challenge(rules, 2); },
            .CardPiecesPerTurn = 2,
            .Cards = {Reinforcement({.Pieces = 5}, 20), Card<CardGameAirlift>({.Pieces = 6})},
            .AIs = 2,
            .Teams = {0, 0, 1},
            .Colors = {{1, kRed}, {2, kTan}},
            .Scenario = EuropeChallengeScenario(1),
        },
        {
            .ID = C1,
            .Name = "Crazy Challenge",
            .Description = "The second of the three Quorvel challenges.",
            .Map = EarthMapID,
            .Distribution = DistributionMode::RandomWarlordsDistribution,
            .GoldStar = 22,
            .Intro = "Two great factions are competing for world domination.  You stand alone, yet you must prevail "
                     "and bring unification to the world under your rule.  This level is very difficult. Good luck!",
            .Rules =
                [](GameTemplate& rules) {
                    // Three teams for seven seats: the player alone in team 0, and the six AIs
                    // split evenly between teams 1 and 2.
                    Challenge(rules, 3);
                    // Challenge leaves this unset, as the other two challenge levels start from a
                    // Scenario.
                    rules.LimitDistributionTerritories = 1;
                },
            .Cards = {Reinforcement({.Pieces = 3}, 6)},
            .AIs = 6,
            .Teams = {0, 1, 1, 1, 2, 2, 2},
        },
        {
            .ID = C2,
            .Name = "Insane Challenge",
            .Description = "The third and most difficult Quorvel challenge level.",
            .Map = DoubleEarthMapID,
            .GoldStar = 28,
            .Intro = "The world of the south wishes to exterminate you - show them what the north can do.  This "
                     "challenge is the most difficult Quorvel level, yielding only to the most experienced Quorvel "
                     "veterans.  Good Luck!",
            .Rules = [](GameTemplate& rules) { Challenge(rules, 2); },
            .CardPiecesPerTurn = 2,
            .Cards = {Reinforcement({.Pieces = 3}, 6), Card<CardGameAbandon>({.Pieces = 7}, 5)},
            .AIs = 5,
            .Teams = {0, 1, 1, 1, 1, 1},
            .Scenario = InOrderOfIDs({
                {.Slot = 0, .Armies = 8, .On = {28}},
                {.Slot = 0, .Armies = 7, .On = {29, 77}},
                {.Slot = 1, .Armies = 1, .On = {225}},
                {.Slot = 2, .Armies = 1, .On = {169}},
                {.Slot = 3, .Armies = 1, .On = {264}},
                {.Slot = 4, .Armies = 1, .On = {212}},
                {.Slot = 5, .Armies = 1, .On = {294}},
                {.Slot = kNeutral, .Armies = 2, .On = {Range(1, 19),    Range(21, 27),   Range(30, 68),
                                                       Range(70, 76),   Range(78, 84),   Range(86, 88),
                                                       Range(90, 92),   Range(94, 115),  117,
                                                       Range(119, 127), Range(129, 132), Range(134, 139),
                                                       Range(141, 168), Range(170, 190), Range(197, 211),
                                                       Range(213, 224), Range(226, 263), Range(265, 293),
                                                       Range(295, 296), Range(298, 309)}},
            }),
        },
    };
}

}  // namespace quorvel::BuiltInTemplate
