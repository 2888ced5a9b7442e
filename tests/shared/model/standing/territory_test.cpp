/*
 * Pins how a territory's standing and the modifications made to it behave. Structure counts, the
 * drop to neutral and the fog tables are checked on TerritoryStanding itself, the ValidateModSet
 * functions are checked for the values they let through and the exception they throw, and
 * TerritoryModification is applied, printed, compared and taken through its binary and XML forms.
 * Each test builds its own values, but inside a test the order matters, since later expectations
 * rest on earlier changes to the same territory or game.
 */
#include <limits>

#include <gmock/gmock.h>

#include "shared/foundation/xml/serialize_helper.hpp"
#include "shared/model/mods/script_error.hpp"
#include "shared/model/standing/territory_modification.hpp"
#include "tests/support/binary.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {
namespace {

using enum StructureType;
using testing::HasSubstr;
using testing::ThrowsMessage;

TEST(TerritoryStanding, StructureCountsStopAtZeroAndSpareCopies) {
    TerritoryStanding territory;
    territory.AddOrRemoveStructures(City, 2);
    territory.AddOrRemoveStructures(Mine, 1);
    const TerritoryStanding copy = territory;
    // Taking five of two cities ends at zero and removes the entry itself. The copy made
    // beforehand must still read two, so a change may not write through structure data that a copy
    // shares.
    territory.AddOrRemoveStructures(City, -5);
    EXPECT_EQ(*territory.Structures, (StructureCounts{{Mine, 1}}));
    // When the last count reaches zero the pointer becomes null instead of holding an empty map,
    // so readers of Structures have to allow for null.
    territory.SetNumberOfStructures(Mine, 0);
    EXPECT_EQ(territory.Structures, nullptr);
    EXPECT_EQ(copy.NumStructures(City), 2);

    EXPECT_TRUE(
        TerritoryStanding::StructuresEqual(nullptr, std::make_shared<StructureCounts>(StructureCounts{{City, 0}})));
    EXPECT_FALSE(TerritoryStanding::StructuresEqual(nullptr, copy.Structures));
    EXPECT_FALSE(TerritoryStanding::StructuresEqual(copy.Structures, nullptr));
}

TEST(TerritoryStanding, TurningNeutralDropsTheUnits) {
    TerritoryStanding territory{Tid(3), Pid(1), Armies(5, {Commander::Create(Pid(1))})};
    territory.SetToNeutral();
    EXPECT_EQ(territory.ToString(), "3: (NumArmies=5, Fogged=False, No specials) - Neutral, Fog=Visible");
}

TEST(TerritoryStanding, WhatIsSeenOfAnAttack) {
    // A group for each fog level of the source and a letter for each of the target, both from `You` to `Fogged`.
    const auto table = [](MoveActionFog (*canSee)(StandingFogLevel, StandingFogLevel)) {
        std::string letters;
        for (std::uint8_t from = 1; from <= 4; ++from) {
            for (std::uint8_t to = 1; to <= 4; ++to) {
                // The numeric value of the result picks the letter, so 1 gives V and 4 gives S; a
                // 0 would show up as an extra space.
                letters += " VHOS"[static_cast<int>(canSee(StandingFogLevel{from}, StandingFogLevel{to}))];
            }
            letters += ' ';
        }
        return letters;
    };
    // In the third group, for source level 3, the targets from 1 to 4 give V, V, O and H. The army
    // count is stricter: the same group in the next table is V, S, H, H.
    EXPECT_EQ(table(TerritoryStanding::CanSeeAttack), "VVVV VVVV VVOH VVOH ");
    EXPECT_EQ(table(TerritoryStanding::CanSeeNumArmiesAttacking), "VVVV VVVV VSHH VSHH ");
    EXPECT_EQ(table(TerritoryStanding::CanSeeNumDefendersDied), "VVVV VVHH VVHH VVHH ");
}

TEST(TerritoryStanding, ModsMayOnlyWriteSaneValues) {
    GameZk game = GameBuilder().Player(1).Player(2);
    game.Players.at(Pid(2)).State = GamePlayerState::Eliminated;
    // Returns a callable because ThrowsMessage invokes its argument itself. The id is copied, as
    // the parameter is gone by then, while the game is held by reference so that the later change
    // of State is seen.
    const auto setOwner = [&](int id) {
        return [&game, id] { TerritoryStanding::ValidateModSet_OwnerPlayerID(game, Pid(id)); };
    };
    EXPECT_NO_THROW(setOwner(0)());
    EXPECT_NO_THROW(setOwner(1)());
    // Player 2 is still listed in Players, but being eliminated is enough to be refused.
    EXPECT_THAT(setOwner(2), ThrowsMessage<std::runtime_error>(HasSubstr("not in the game: 2")));
    EXPECT_THAT(setOwner(-1), ThrowsMessage<std::runtime_error>("PlayerID invalid: -1"));
    EXPECT_THAT(setOwner(-2), ThrowsMessage<std::runtime_error>(HasSubstr("not in distribution mode")));
    game.State = GameState::DistributingTerritories;
    EXPECT_NO_THROW(setOwner(-2)());

    const SpecialUnitPtr unit = Commander::Create(Pid(1));
    // Both limits are inclusive: 100000 armies and three units pass, while 100001 armies or four
    // units fail. A repeated unit counts each time.
    EXPECT_NO_THROW(TerritoryStanding::ValidateModSet_NumArmies(Armies(100000, {unit, unit, unit})));
    for (const Armies& armies :
         {Armies(-1), Armies(100001), Armies::CreateFogged(), Armies(1, {unit, unit, unit, unit})}) {
        EXPECT_THROW(TerritoryStanding::ValidateModSet_NumArmies(armies), std::runtime_error);
    }
    EXPECT_THROW(TerritoryStanding::ValidateModSet_Structures({{City, -1}}), std::runtime_error);

    // The eliminated player is accepted here, unlike in the OwnerPlayerID check above, while
    // player 3, who was never added to the game, is refused.
    EXPECT_NO_THROW(TerritoryModification::ValidateModSet_SetOwnerOpt(game, Pid(2)));
    EXPECT_THROW(TerritoryModification::ValidateModSet_SetOwnerOpt(game, Pid(3)), ScriptError);
    EXPECT_THROW(TerritoryModification::ValidateModSet_SetArmiesTo(-1), ScriptError);
    EXPECT_NO_THROW(TerritoryModification::ValidateModSet_AddSpecialUnits(SpecialUnitList(4, unit)));
    EXPECT_THROW(TerritoryModification::ValidateModSet_AddSpecialUnits(SpecialUnitList(5, unit)), ScriptError);
}

TEST(TerritoryModification, ChangesArmiesInOrder) {
    constexpr int kMost = std::numeric_limits<int>::max();
    const SpecialUnitPtr unit = Commander::Create(Pid(1));
    const Armies fogged = Armies::CreateFogged();
    // Worked cases for the order of the steps. Setting comes before adding, so 0 and then +4 gives
    // 4; units are added before others are removed, so a unit named in both is gone at the end.
    // Sums stop at 0 (3 - 10) and at the largest int (3 + kMost). Fogged armies ignore additions,
    // but SetArmiesTo replaces them, so 2 + 1 gives 3.
    const struct {
        Armies Before;
        TerritoryModification Change;
        Armies After;
    } cases[] = {
        {Armies(3), {.AddArmies = -10}, Armies(0)},
        {Armies(3), {.AddArmies = kMost}, Armies(kMost)},
        {Armies(3, {unit}), {.SetArmiesTo = 0, .AddArmies = 4}, Armies(4, {unit})},
        {Armies(3), {.AddSpecialUnits = {unit}}, Armies(3, {unit})},
        {Armies(3), {.AddSpecialUnits = {unit}, .RemoveSpecialUnitsOpt = HashSet<Guid>{unit->ID}}, Armies(3)},
        {fogged, {.AddArmies = -5, .AddSpecialUnits = {unit}, .RemoveSpecialUnitsOpt = HashSet<Guid>()}, fogged},
        {fogged, {.SetArmiesTo = 2, .AddArmies = 1}, Armies(3)},
    };
    for (const auto& [before, change, after] : cases) {
        TerritoryStanding territory{.NumArmies = before};
        change.Apply(territory);
        EXPECT_EQ(territory.NumArmies, after) << change.ToString();
    }
}

TEST(TerritoryModification, ChangesOnlyItsOwnTerritory) {
    const TerritoryModification change{.TerritoryID = Tid(4),
                                       .SetOwnerOpt = Pid(2),
                                       .SetStructuresOpt = StructureCounts{{Mine, 2}},
                                       .AddStructuresOpt = StructureCounts{{Mine, 1}}};
    TerritoryStanding territory{Tid(5)};
    EXPECT_THROW(change.Apply(territory), AssertFailedException);
    territory.ID = Tid(4);
    change.Apply(territory);
    EXPECT_EQ(territory.OwnerPlayerID, Pid(2));
    // Two mines are set before one is added, which gives 3; the opposite order would end at 2.
    EXPECT_EQ(territory.NumStructures(Mine), 3);
}

TEST(TerritoryModification, DebugTextCountsTheUnitsAndListsTheStructuresSet) {
    EXPECT_EQ(TerritoryModification{.TerritoryID = Tid(12)}.ToString(),
              "Tid=12 Owner= Armies= SpecialUnits=0 SetStructuresOpt=null");
    const TerritoryModification change{.TerritoryID = Tid(4),
                                       .SetOwnerOpt = Pid(2),
                                       .SetArmiesTo = 7,
                                       .AddSpecialUnits = {Commander::CreateForScenario()},
                                       .SetStructuresOpt = StructureCounts{{City, 1}, {Mine, 2}}};
    EXPECT_EQ(change.ToString(), "Tid=4 Owner=2 Armies=7 SpecialUnits=1 SetStructuresOpt=City=1, Mine=2");
}

TEST(TerritoryModification, EqualityIgnoresOrderButNotAbsence) {
    const auto setting = [](StructureCounts counts) { return TerritoryModification{.SetStructuresOpt = counts}; };
    EXPECT_EQ(setting({{City, 1}, {Mine, 2}}), setting({{Mine, 2}, {City, 1}}));
    // A zero count differs from an empty map here, whereas TerritoryStanding::StructuresEqual
    // treats zero counts and null alike.
    EXPECT_NE(setting({{City, 0}}), setting({}));
    EXPECT_NE(setting({}), TerritoryModification());
}

TEST(TerritoryModification, HasABinaryAndAnXmlForm) {
    const TerritoryModification change{Tid(12),
                                       Pid(3),
                                       4,
                                       -1,
                                       {Commander::CreateForScenario()},
                                       StructureCounts{{Mine, 2}},
                                       StructureCounts{{City, 1}},
                                       HashSet<Guid>{Guid()}};
    // The wire order is not the declaration order: AddArmies, -1, comes first and TerritoryID, 12,
    // last. A 01 byte marks a value as present, as in 01 #4 for SetArmiesTo; the territory ID has
    // no such mark.
    ExpectWire(change,
               "01 #-1  01 #1 01 01 #0 #0 #0 #0 #0  01 #1 #1 #1  01 #1 #0 #0 #0 #0  01 #4  01 #3  01 #1 #3 #2  #12");
    // An AddArmies of zero goes out as absent, 00, while an empty unit list goes out as present
    // with a count of 0.
    ExpectWire(TerritoryModification{Tid(12)}, "00 01 #0 00 00 00 00 00 #12");

    const std::string xml = fmt::format(R"(<m TerritoryID="12" SetOwnerOpt="3" SetArmiesTo="4" AddArmies="-1">)"
                                        R"(<AddSpecialUnits><r>cmdr,{0},0,</r></AddSpecialUnits>)"
                                        R"(<SetStructuresOpt><di __k="3" __v="2"/></SetStructuresOpt>)"
                                        R"(<AddStructuresOpt><di __k="1" __v="1"/></AddStructuresOpt>)"
                                        R"(<RemoveSpecialUnitsOpt><r>{0}</r></RemoveSpecialUnitsOpt></m>)",
                                        Guid());
    EXPECT_EQ(ReadXml<TerritoryModification>(xml), change);
    EXPECT_EQ(ReadXml<TerritoryModification>(WriteXml("m", change)), change);
    EXPECT_EQ(ReadXml<TerritoryModification>(R"(<m TerritoryID="12"/>)"), TerritoryModification{Tid(12)});
    // TerritoryID has to be there, although the line above shows that the other fields may be left
    // out.
    EXPECT_THROW(ReadXml<TerritoryModification>("<m/>"), std::exception);
}

}  // namespace
}  // namespace quorvel::test
