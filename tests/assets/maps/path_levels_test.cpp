#include <map>
#include <set>
#include <span>
#include <string_view>

#include <gmock/gmock.h>

#include "shared/foundation/core/random.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/model/templates/template_definition.hpp"
#include "shared/singleplayer/levels/non_built_in_level_data.hpp"
#include "tools/sim/core/game_setup.hpp"
#include "tools/sim/core/options.hpp"
#include "tools/sim/core/scripted_orders.hpp"
#include "tools/sim/core/simulator.hpp"

namespace quorvel::test {
namespace {

struct PathLevelScript {
    TemplateIDType Level;
    std::uint64_t Seed;
    std::span<const std::string_view> Turns;
};

#include "tests/assets/maps/path_level_scripts.inc"

/// A level of the path wins its gold star in so many turns; its script may take a few more.
constexpr int kTurnsPastGoldStar = 3;
/// A gold star that the search's script beats by more than so many turns is too easy to mean anything.
constexpr int kTurnsBeforeGoldStar = 5;

// The levels that the server keeps are those that the path names, under the same names, maps and gold stars.
TEST(PathLevels, AreTheLevelsThatThePathNamesInItsOrder) {
    const auto table = NonBuiltInLevelData::All();
    std::ptrdiff_t last = -1;
    for (const LazyLoadGameTemplate& each : BuiltInTemplate::PathLevel::All()) {
        SCOPED_TRACE(each.ID.GetValue());
        const NonBuiltInLevelData* row = NonBuiltInLevelData::TryGet(each.ID);
        ASSERT_NE(row, nullptr);
        const std::ptrdiff_t position = row - table.data();
        EXPECT_GT(position, last);
        last = position;
        const GameTemplate& level = each.Template();
        EXPECT_EQ(level.TemplateName, row->Name);
        EXPECT_EQ(level.MapID, row->MapID);
        EXPECT_EQ(level.MapRevision, row->MapVisionRevision);
        EXPECT_EQ(level.TemplateCategory, TemplateCategoryType::SinglePlayerLevel);
        ASSERT_TRUE(level.SinglePlayerLevelData);
        EXPECT_EQ(level.SinglePlayerLevelData->GoldStar, row->GoldStar);
        EXPECT_EQ(level.SinglePlayerLevelData->State, SinglePlayerLevelState::Public);
        EXPECT_FALSE(level.TemplateDescription.empty());
        EXPECT_FALSE(GameTemplate::IsBuiltIn(level.ID));
    }
    std::set<TemplateIDType> scripted;
    for (const PathLevelScript& script : kPathLevelScripts) {
        scripted.insert(script.Level);
    }
    for (const LazyLoadGameTemplate& each : BuiltInTemplate::PathLevel::All()) {
        EXPECT_TRUE(scripted.contains(each.ID)) << each.TemplateName << " has no winning script";
    }
}

// A later placement replaces an earlier one on the same territory, so a placement that shares one loses its armies
// or its owner without a word. No level of the path means to.
TEST(PathLevels, PlaceEachTerritoryOfTheirScenarioOnce) {
    for (const BuiltInTemplate::Definition& level : BuiltInTemplate::PathLevels()) {
        std::map<int, int> placedBy;
        for (std::size_t index = 0; index < level.Scenario.size(); ++index) {
            for (const BuiltInTemplate::Range& range : level.Scenario[index].On) {
                for (int territory = range.First; territory <= range.Last; ++territory) {
                    const auto [earlier, first] = placedBy.emplace(territory, static_cast<int>(index));
                    EXPECT_TRUE(first) << level.Name << ": territory " << territory << " is placed by placements "
                                       << earlier->second << " and " << index;
                }
            }
        }
    }
}

struct PathLevelScripts : testing::TestWithParam<PathLevelScript> {};

// The AIs answer each turn as they see it and the dice fall by the seed, so a script holds for its seed alone.
TEST_P(PathLevelScripts, WinTheirLevelWithTheirLastTurnNearTheGoldStar) {
    const PathLevelScript& script = GetParam();
    const LazyLoadGameTemplate* level = BuiltInTemplate::PathLevel::TryGet(script.Level);
    ASSERT_NE(level, nullptr);
    const int goldStar = level->Template().SinglePlayerLevelData->GoldStar.value();
    const int turns = static_cast<int>(script.Turns.size());
    EXPECT_LE(turns, goldStar + kTurnsPastGoldStar);
    EXPECT_GE(turns, goldStar - kTurnsBeforeGoldStar);
    const ScopedRandomSeed seeded(script.Seed);
    sim::Options options;
    options.Template = script.Level;
    ServerGameSP game = sim::StartGame(options);
    const sim::Contestants contestants{[&] { return std::make_unique<sim::ScriptedOrders>(script.Turns); }};
    sim::PlayGame(game, contestants, turns - 1);
    ASSERT_NE(game.Game.State, GameState::Finished) << "after " << game.Game.NumberOfTurns << " turns";
    sim::PlayGame(game, contestants, turns);
    ASSERT_EQ(game.Game.State, GameState::Finished) << "after " << game.Game.NumberOfTurns << " turns";
    EXPECT_THAT(game.Game.PlayersOfState(GamePlayerState::Won),
                testing::Contains(testing::Property(&GamePlayer::IsAI, false)));
}

INSTANTIATE_TEST_SUITE_P(, PathLevelScripts, testing::ValuesIn(kPathLevelScripts),
                         [](const auto& info) { return std::to_string(info.param.Level.GetValue()); });

}  // namespace
}  // namespace quorvel::test
