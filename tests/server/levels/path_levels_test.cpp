#include <gmock/gmock.h>

#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/requests/level_requests.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "tests/server/server_fixture.hpp"

namespace quorvel::test {
namespace {

constexpr TemplateIDType kFarLand{1'230'996};

/// A server that finds the maps that the build packed, as an installed one finds those it ships with.
class PathLevels : public ServerTest {
protected:
    PathLevels() {
        Settings.FileRoots.push_back(BuildDir() / "share" / "quorvel");
        Restart();
    }

    const Account Ann = MakeAccount("ann@example.org", "Ann");
};

TEST_F(PathLevels, AreServedAsLevelsWithTheirMaps) {
    const GameTemplate level = Client->Ask(Message::GetTemplateAsync, kFarLand, true).Require();
    EXPECT_EQ(level.TemplateName, "Castles battle to conquer Far Land");
    EXPECT_EQ(level.MapID, MapIDType(66691));
    ASSERT_TRUE(level.SinglePlayerLevelData);
    EXPECT_EQ(level.SinglePlayerLevelData->State, SinglePlayerLevelState::Public);
    EXPECT_FALSE(level.TemplateDescription.empty()) << "players read what the level is about";
    EXPECT_TRUE(
        Client->Ask(Message::GetTemplateAsync, kFarLand, false).Is(ErrorTypes::CannotGetSinglePlayerLevelAsTemplate));

    std::vector<TemplateIDType> asked{kFarLand, TemplateIDType(1'999'999)};
    for (const LazyLoadGameTemplate& each : BuiltInTemplate::PathLevel::All()) {
        asked.push_back(each.ID);
    }
    const GetFullLevelsReturn full = Client->Ask(Message::GetFullLevelsAsync, asked).Require();
    EXPECT_EQ(full.Levels.size(), BuiltInTemplate::PathLevel::All().size()) << "an unknown level is left out";
    for (const auto& [id, served] : full.Levels) {
        SCOPED_TRACE(id.GetValue());
        ASSERT_TRUE(full.Maps.contains(served->MapID));
        EXPECT_EQ(full.Maps.at(served->MapID)->VisionRevision, served->MapRevision);
    }
}

TEST_F(PathLevels, RecordTheResultsOfWhoeverPlaysThem) {
    const auto recorded = Client->Ask(Message::RecordSPEAsync, Ann.Login(), kFarLand, 14, RecordSPEType::Win,
                                      std::optional<std::string>("game-1"));
    ASSERT_FALSE(recorded.Error) << recorded.Error->what();
    auto data = Client->Ask(Message::GetSPEDataAsync, Ann.Login(), std::optional(std::vector{kFarLand}));
    const LevelResults& results = data.Require().SPEData->Results.at(kFarLand);
    EXPECT_EQ(results.WinCount, 1);
    EXPECT_EQ(results.WonInTurns, 14);
}

}  // namespace
}  // namespace quorvel::test
