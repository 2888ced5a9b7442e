#include <filesystem>

#include <gmock/gmock.h>

#include "server/accounts/accounts.hpp"
#include "shared/foundation/errors/error_types.hpp"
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
    const Account Bob = MakeAccount("bob@example.org", "Bob");

    std::vector<TemplateIDType> Ids(const std::vector<LevelInfo>& infos) {
        std::vector<TemplateIDType> ids;
        for (const LevelInfo& info : infos) {
            ids.push_back(info.Template.ID);
        }
        return ids;
    }
};

TEST_F(PathLevels, AreServedAsLevelsWithTheirMaps) {
    // The whole build packs the maps; a build of the server and its tests alone, as CI's second run makes, has none.
    if (!std::filesystem::exists(BuildDir() / "share" / "quorvel" / "Maps" / "infos.bin")) {
        GTEST_SKIP() << "the maps are not packed in this build";
    }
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

TEST_F(PathLevels, AreListedWithTheCommunitysLevelsByHowTheyArePlayedAndLiked) {
    constexpr TemplateIDType kJerusalem{1'234'642};
    for (const Account* who : {&Ann, &Bob}) {
        ASSERT_FALSE(Client
                         ->Ask(Message::RecordSPEAsync, who->Login(), kJerusalem, 4, RecordSPEType::Attempt,
                               std::optional<std::string>())
                         .Error);
    }
    ASSERT_FALSE(Client
                     ->Ask(Message::RecordSPEAsync, Ann.Login(), kFarLand, 4, RecordSPEType::Attempt,
                           std::optional<std::string>())
                     .Error);
    ASSERT_FALSE(Client->Ask(Message::LikeLevelAsync, Ann.Login(), kJerusalem, true).Error);
    ASSERT_FALSE(Client->Ask(Message::LikeLevelAsync, Bob.Login(), kJerusalem, true).Error);

    const LevelInfos liked = Client->Ask(Message::GetLevelsAsync, Auth(), LevelsSort::MostLiked, 0, 2).Require();
    EXPECT_EQ(liked.TotalLevels, static_cast<int>(BuiltInTemplate::PathLevel::All().size()));
    ASSERT_EQ(liked.Levels.size(), 2U);
    EXPECT_EQ(liked.Levels[0].Template.ID, kJerusalem);
    EXPECT_EQ(liked.Levels[0].NumLikes, 2);
    EXPECT_EQ(liked.Levels[0].NumAttempts, 2);
    const LevelInfos played = Client->Ask(Message::GetLevelsAsync, Auth(), LevelsSort::MostDifficult, 0, 2).Require();
    EXPECT_THAT(Ids(played.Levels), testing::UnorderedElementsAre(kJerusalem, kFarLand)) << "the tried ones first";

    EXPECT_THAT(Ids(Client->Ask(Message::GetRecentlyPlayedLevelsAsync, Ann.Login()).Require()),
                testing::UnorderedElementsAre(kJerusalem, kFarLand));
    EXPECT_THAT(Ids(Client->Ask(Message::GetLikedLevelsAsync, Bob.Login()).Require()),
                testing::ElementsAre(kJerusalem));
}

TEST_F(PathLevels, WinningTheChallengesAndTheTutorialQuicklyEarnsTheirAchievements) {
    const auto win = [&](const Account& who, TemplateIDType level, int turns) {
        const auto reply = Client->Ask(Message::RecordSPEAsync, who.Login(), level, turns, RecordSPEType::Win,
                                       std::optional<std::string>());
        ASSERT_FALSE(reply.Error) << reply.Error->what();
    };
    const auto has = [&](const Account& who, AchievementEnum achievement) {
        return Core().Db.Read([&](server::Transaction& db) {
            return server::Accounts(db).Get(who.ID).Player.Achievements.IsEnabled(achievement);
        });
    };
    win(Ann, BuiltInTemplate::SP4, 20);
    win(Ann, BuiltInTemplate::Tutorial, 3);
    win(Bob, BuiltInTemplate::Tutorial, 4);
    EXPECT_TRUE(has(Ann, AchievementEnum::WinEuropeChallenge));
    EXPECT_FALSE(has(Ann, AchievementEnum::WinCrazyChallenge));
    EXPECT_TRUE(has(Ann, AchievementEnum::TutorialInThreeTurns));
    EXPECT_FALSE(has(Bob, AchievementEnum::TutorialInThreeTurns)) << "four turns are too many";
    EXPECT_FALSE(has(Ann, AchievementEnum::GetAllGoldStars)) << "most of the path is still to play";
    // The points that they earned wait as notices, which the player's progress brings along.
    auto progress = Client->Ask(Message::GetSPEDataAsync, Ann.Login(), std::optional<std::vector<TemplateIDType>>());
    const GetSPEDataReturn reply = progress.Require();
    ASSERT_TRUE(reply.Toasts);
    EXPECT_EQ(reply.Toasts->UnseenToasts.size(), 2U);
}

}  // namespace
}  // namespace quorvel::test
