/*
 * Checks the registry of built-in templates: its order and lookup, its lazy loading, the binary
 * form, and the seats, territories, units and boss routes inside the templates. The content checks
 * go through Load, which finds the registry entry and returns a reference to the template that the
 * entry has built and kept. Seats and Units then condense a template into text or pairs that are
 * easy to compare. Templates are shared between tests, so a test that needs to change one works on
 * a copy.
 */
#include "shared/model/templates/built_in_template.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/settings/settings_equality.hpp"
#include "shared/model/units/special_unit.hpp"
#include "tests/support/binary.hpp"

namespace quorvel {
namespace {

namespace BuiltIn = BuiltInTemplate;
using testing::ElementsAre;
using testing::Pair;

const GameTemplate& Load(TemplateIDType id) {
    return BuiltIn::GetBuiltInTemplate(id).Template();
}

/// Each seat as "team/slot", the local player's with a star.
std::string Seats(const GameTemplate& built) {
    // A dash stands for a missing team or slot and each seat ends in a space, so "*0/- 1/- " is
    // the local player on team 0 and another seat on team 1, neither tied to a slot.
    std::string text;
    for (const PlayerInvite& seat : built.InvitedPlayers) {
        text += fmt::format("{}{}/{} ", seat.InviteString == PlayerInvite::LocalNonSignedInPlayer ? "*" : "",
                            seat.Team == NoTeam ? "-" : seat.Team.ToString(), seat.Slot ? seat.Slot->ToString() : "-");
    }
    return text;
}

/// The territory and slot of each unit of the kind.
std::vector<std::pair<int, int>> Units(const GameTemplate& built, SpecialUnitKind kind) {
    std::vector<std::pair<int, int>> units;
    for (const auto& [id, territory] : built.CustomScenario->Territories) {
        for (const auto& unit : territory.Units()) {
            if (unit->Kind() == kind) {
                // value() throws if the territory has no slot, so the helper also demands that
                // each unit it finds stands on a territory with one.
                units.emplace_back(id.GetValue(), territory.Slot.value().GetValue());
            }
        }
    }
    return units;
}

TEST(BuiltInTemplate, TheRegistryListsThemInOrder) {
    std::vector<int> ids;
    for (const auto& entry : BuiltIn::All()) {
        ids.push_back(entry.ID.GetValue());
        EXPECT_EQ(BuiltIn::TryGetBuiltInTemplate(entry.ID), &entry);
    }
    // The sequence is that of the registry, not of the IDs, so a new entry has to appear here at
    // its own position.
    EXPECT_EQ(ids, (std::vector{2,  23, 22, 24, 84, 0,  11, 19, 21, 12, 13, 14, 15, 16, 17, 50, 51, 52,
                                53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 78, 85, 65, 64, 66, 67, 79,
                                68, 69, 70, 74, 71, 72, 73, 75, 76, 77, 80, 81, 82, 83, 20, 25}));
    // No entry has ID 18: the Try form answers with null, while the Get form throws, and Load
    // would pass that on.
    EXPECT_EQ(BuiltIn::TryGetBuiltInTemplate(TemplateIDType(18)), nullptr);
    EXPECT_THROW(BuiltIn::GetBuiltInTemplate(TemplateIDType(18)), std::out_of_range);
}

TEST(BuiltInTemplate, LoadsOnceAndTriesAgainAfterAFailure) {
    int loads = 0;
    // The loader throws on its first run and succeeds on its second. The failed run must leave
    // nothing behind, and the two calls after it must share one load, which makes the total 2.
    const LazyLoadGameTemplate entry(TemplateIDType(1), "Lazy",
                                     [&] { return ++loads == 1 ? throw FormatError("first") : GameTemplate(); });
    EXPECT_EQ(loads, 0);
    EXPECT_THROW(entry.Template(), FormatError);
    EXPECT_EQ(&entry.Template(), &entry.Template());
    EXPECT_EQ(loads, 2);
}

TEST(BuiltInTemplate, EachSurvivesTheWireAndSeatsEverySlotOfItsScenario) {
    for (const auto& entry : BuiltIn::All()) {
        SCOPED_TRACE(entry.TemplateName);
        const GameTemplate& built = entry.Template();
        EXPECT_EQ(built.ID, entry.ID);
        EXPECT_EQ(built.SinglePlayerLevelData.has_value(),
                  built.TemplateCategory == TemplateCategoryType::SinglePlayerLevel);

        const Bytes bytes = SerializeBinaryHelper(built);
        const GameTemplate read = DeserializeBinaryHelper<GameTemplate>(bytes);
        // The binary form leaves out the gold star, the intro text and the AI directives. They are
        // cleared on a copy before the comparison, or FirstDifference would report them.
        GameTemplate withoutExtras = built;
        if (withoutExtras.SinglePlayerLevelData) {
            withoutExtras.SinglePlayerLevelData->GoldStar.reset();
            withoutExtras.SinglePlayerLevelData->IntroTextOpt.reset();
            withoutExtras.SinglePlayerLevelData->AIDirectivesOpt.reset();
        }
        EXPECT_EQ(GameTemplateSettingsEquality::FirstDifference(withoutExtras, read), std::nullopt);
        // Writing the template that was read must give the same bytes again, which also covers
        // values that the settings comparison might not look at.
        EXPECT_EQ(SerializeBinaryHelper(read), bytes);

        std::vector<SlotType> seated;
        for (const PlayerInvite& seat : built.InvitedPlayers) {
            if (seat.Slot) {
                seated.push_back(*seat.Slot);
            }
        }
        ASSERT_EQ(built.UsesCustomScenario(), static_cast<bool>(built.CustomScenario));
        // Slots are compared in seat order, so the order counts as well as the set. Without a
        // scenario no seat may name a slot.
        EXPECT_EQ(seated, built.CustomScenario ? built.CustomScenario->SlotsAvailable() : std::vector<SlotType>());
    }
}

TEST(BuiltInTemplate, SeatsHaveTheirTeamsAndSlots) {
    EXPECT_EQ(Seats(Load(BuiltIn::Default)), "*-/- ");
    EXPECT_EQ(Seats(Load(BuiltIn::Strategic2v2)), "*0/- ");
    EXPECT_EQ(Seats(Load(TemplateIDType(20))), "-/- -/- -/- -/- ");
    EXPECT_EQ(Seats(Load(BuiltIn::C1)), "*0/- 1/- 1/- 1/- 2/- 2/- 2/- ");
    EXPECT_EQ(Seats(Load(BuiltIn::Comm)), "*0/0 0/1 1/2 ");
}

TEST(BuiltInTemplate, ScenariosCoverTheirTerritories) {
    const auto territories = [](TemplateIDType id) -> auto& {
        return Load(id).CustomScenario->Territories;
    };
    EXPECT_EQ(territories(BuiltIn::SurrenderTutorial).size(), 42);
    EXPECT_EQ(territories(BuiltIn::C2).size(), 292);
    EXPECT_EQ(territories(BuiltIn::SP1).size(), 42);
    EXPECT_EQ(territories(BuiltIn::SP1).at(TerritoryIDType(13)).Slot, SlotType(1));
    EXPECT_EQ(territories(BuiltIn::SP1).at(TerritoryIDType(14)).Slot, std::nullopt);
    EXPECT_EQ(territories(BuiltIn::SP4).size(), 205);
    // Iteration has to run by ascending territory ID. Units keeps the order of the map, which is
    // why the commanders below can be matched in sequence at 34, 45 and 175.
    EXPECT_TRUE(std::ranges::is_sorted(Keys(territories(BuiltIn::SP4))));
    EXPECT_EQ(std::ranges::count(Values(territories(BuiltIn::Airc)), 0, &CustomScenarioTerritory::InitialArmies), 167);
    EXPECT_THAT(Units(Load(BuiltIn::Airc), SpecialUnitKind::Commander),
                ElementsAre(Pair(34, 2), Pair(45, 0), Pair(175, 1)));
    EXPECT_EQ(Load(BuiltIn::Bonus).OverriddenBonuses.size(), 86);
}

TEST(BuiltInTemplate, EveryRouteOfABossStartsWhereItStands) {
    const struct {
        TemplateIDType ID;
        SpecialUnitKind Kind;
        std::string_view Routes;
    } bossLevels[] = {{BuiltIn::Boss1, SpecialUnitKind::Boss1, "ABC"},
                      {BuiltIn::Boss2, SpecialUnitKind::Boss2, "AB"},
                      {BuiltIn::Boss3, SpecialUnitKind::Boss3, "ABCD"},
                      {BuiltIn::Boss4, SpecialUnitKind::Boss4, "ABCD"}};
    for (const auto& [id, kind, routes] : bossLevels) {
        SCOPED_TRACE(id.ToString());
        const auto bosses = Units(Load(id), kind);
        // One boss and no more, in slot 1. This has to stop the test on failure, because bosses[0]
        // is read right after it.
        ASSERT_THAT(bosses, ElementsAre(Pair(testing::_, 1)));
        EXPECT_EQ(Load(id).CustomScenario->Territories.at(TerritoryIDType(bosses[0].first)).InitialArmies, 0);
        std::string names;
        for (const std::string& route : Load(id).SinglePlayerLevelData->AIDirectivesOpt.value()) {
            // A route is text split at spaces: counted from 0, word 1 is Name= with a letter and
            // word 4 the starting territory. Dropping the five characters of Name= and joining the
            // letters gives ABC for Boss1, which fixes the number of routes and their order too.
            EXPECT_EQ(Split(route, " ").at(4), std::to_string(bosses[0].first));
            names += Split(route, " ").at(1).substr(std::string_view("Name=").size());
        }
        EXPECT_EQ(names, routes);
    }
}

TEST(BuiltInTemplate, CampaignCommandersStandWhereTheLevelsPutThem) {
    std::vector<int> withoutCommanders;
    for (const auto& entry : BuiltIn::All()) {
        const int id = entry.ID.GetValue();
        if (id >= 50 && id <= 85 && id != BuiltIn::SurrenderTutorial.GetValue() && !entry.Template().Commanders) {
            withoutCommanders.push_back(id);
        }
    }
    EXPECT_EQ(withoutCommanders, (std::vector{50, 51, 52, 53, 54, 55, 56, 57, 67, 76}));

    // A boss's seat has the boss and no commander; every other seat has its commander from the scenario.
    EXPECT_THAT(Units(Load(BuiltIn::Boss1), SpecialUnitKind::Commander), testing::IsEmpty());
    for (const TemplateIDType boss : {BuiltIn::Boss2, BuiltIn::Boss3, BuiltIn::Boss4}) {
        std::vector<int> slots;
        for (const auto& [territory, slot] : Units(Load(boss), SpecialUnitKind::Commander)) {
            slots.push_back(slot);
        }
        // Units arrive in territory order, so the slots are sorted before they are compared. Slot
        // 1 is absent because the boss holds it.
        std::ranges::sort(slots);
        EXPECT_EQ(slots, (std::vector{0, 2, 3})) << boss.ToString();
    }
    // The islands level leaves the player without one while each AI has its own.
    EXPECT_THAT(Units(Load(BuiltIn::MAI), SpecialUnitKind::Commander),
                testing::UnorderedElementsAre(Pair(45, 1), Pair(8, 2), Pair(20, 3), Pair(31, 4), Pair(29, 5)));
}

TEST(BuiltInTemplate, LevelDataTravelsWithoutItsBuiltInExtras) {
    const SinglePlayerLevelData& first = *Load(BuiltIn::First).SinglePlayerLevelData;
    EXPECT_EQ(first.GoldStar, 7);
    // Nothing in these bytes carries the gold star of 7.
    test::ExpectWire(first, "#2 01 #0 00 00 01 #1 #1 0e00 01 #1 #1 01 'AI' #1");

    // A copy, since the kept template is const and shared. The date and the parent level are
    // filled in so that the bytes show them as present, 01 ~0 and 01 #9.
    SinglePlayerLevelData castle = *Load(BuiltIn::Bc).SinglePlayerLevelData;
    castle.DateWentPublic = SharedUtility::BaseDateTime;
    castle.ParentLevelID = TemplateIDType(9);
    test::ExpectWire(castle, "#2 01 #1 #0 01 01 #1 #12 #4 01 ~0 01 #9 01 #0 01 #0 #1");
}

}  // namespace
}  // namespace quorvel
