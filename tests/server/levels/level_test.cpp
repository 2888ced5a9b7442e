#include <gmock/gmock.h>

#include "server/levels/level_progress.hpp"
#include "server/templates/template_store.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/players/notifications.hpp"
#include "shared/protocol/requests/level_requests.hpp"
#include "shared/protocol/requests/notification_requests.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "tests/server/server_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;

class Levels : public ServerTest {
protected:
    const Account Ann = MakeAccount("ann@example.org", "Ann");
    const Account Bob = MakeAccount("bob@example.org", "Bob");
    const Account Cat = MakeAccount("cat@example.org", "Cat");

    /// A level of Ann's, published at once unless told otherwise.
    TemplateIDType Level(const std::string& name, bool publish = true) {
        GameTemplate made = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::SP3).Template().Clone();
        made.TemplateName = name;
        made.TemplateCategory = TemplateCategoryType::SinglePlayerLevel;
        made.SinglePlayerLevelData = SinglePlayerLevelData();
        const TemplateIDType id = Client->Ask(Message::CreateTemplateAsync, Ann.Login(), made).Require();
        if (publish) {
            Core().Db.Write([&](server::Transaction& db) {
                GameTemplate stored = *server::Templates(db).Get(id);
                stored.SinglePlayerLevelData->State = SinglePlayerLevelState::Public;
                stored.SinglePlayerLevelData->DateWentPublic =
                    DateTime::Utc({.Year = 2026}) + TimeSpan::FromDays(id.GetValue());
                server::Templates(db).Save(stored);
            });
        }
        return id;
    }
    Reply<std::optional<RecordSPEReturn>> Record(const Account& who, TemplateIDType level, RecordSPEType type,
                                                 int turns, std::optional<std::string> token = std::nullopt) {
        return Client->Ask(Message::RecordSPEAsync, who.Login(), level, turns, type, token);
    }
    std::vector<std::string> Page(LevelsSort sort, int offset = 0, int limit = 25, int* total = nullptr) {
        auto reply = Client->Ask(Message::GetLevelsAsync, Auth(), sort, offset, limit);
        std::vector<std::string> names;
        for (const LevelInfo& info : reply.Require().Levels) {
            names.push_back(info.Template.Name);
        }
        if (total) {
            *total = reply.Value->TotalLevels;
        }
        return names;
    }
};

TEST_F(Levels, ResultsAreRecordedOnceForEachGameAndOnlyOnLevelsThatCount) {
    auto first = Record(Bob, BuiltInTemplate::First, RecordSPEType::Win, 9, "game-1");
    EXPECT_EQ(first.Require().TopScore, RecordSPEReturnType::NewTopScore);
    EXPECT_FALSE(first.Value->RequestSave) << "the campaign's games are not kept";
    EXPECT_EQ(first.Value->EndGameData->LevelResultsOpt->WinCount, 1);
    auto again = Record(Bob, BuiltInTemplate::First, RecordSPEType::Win, 9, "game-1");
    EXPECT_EQ(again.Require().EndGameData->LevelResultsOpt->WinCount, 1) << "a resumed game's win is counted once";
    auto faster = Record(Cat, BuiltInTemplate::First, RecordSPEType::Win, 12, "game-2");
    EXPECT_EQ(faster.Require().TopScore, RecordSPEReturnType::FirstWin);

    const TemplateIDType draft = Level("Draft", false);
    EXPECT_TRUE(Record(Bob, TemplateIDType(1'999'999), RecordSPEType::Win, 5).Is(ErrorTypes::GameTemplateKeyNotFound));
    EXPECT_TRUE(
        Record(Bob, draft, RecordSPEType::Attempt, 4).Is(ErrorTypes::CannotSaveLevelResultsOnNonPublicTemplate));
    const TemplateIDType level = Level("Public");
    EXPECT_TRUE(Record(Ann, level, RecordSPEType::Win, 5).Is(ErrorTypes::CannotRecordSPEForYourOwnLevel));
    EXPECT_TRUE(Record(Bob, level, RecordSPEType::Win, 0).Is(ErrorTypes::ArgumentError));

    EXPECT_FALSE(Record(Bob, level, RecordSPEType::Attempt, 4).Require().RequestSave);
    EXPECT_TRUE(Record(Bob, level, RecordSPEType::Loss, 7).Require().RequestSave);
    EXPECT_FALSE(Client->Ask(Message::RecordSPESaveAsync, Bob.Login(), level, false, 7, std::string("<body/>")).Error);
    EXPECT_TRUE(Client->Ask(Message::RecordSPESaveAsync, Cat.Login(), level, true, 7, std::string("<body/>"))
                    .Is(ErrorTypes::LevelResultsKeyNotFound))
        << "a game that was never reported is not kept";

    auto details = Client->Ask(Message::GetLevelDetailsAsync, Ann.Login(), level);
    ASSERT_TRUE(details.Require().CreatorOpt);
    const int saved = details.Value->CreatorOpt->Saves.at(0).SavedGameID;
    EXPECT_EQ(Client->Ask(Message::GetSavedGameAsync, Ann.Login(), saved).Require(), "<body/>");
    EXPECT_EQ(Client->Ask(Message::GetSavedGameAsync, Bob.Login(), saved).Require(), "<body/>");
    EXPECT_TRUE(Client->Ask(Message::GetSavedGameAsync, Cat.Login(), saved).Is(ErrorTypes::PermissionDenied));
    EXPECT_TRUE(Client->Ask(Message::GetSavedGameAsync, Cat.Login(), saved + 1).Is(ErrorTypes::SavedGameKeyNotFound));
}

TEST_F(Levels, ANewRecordOnACommunityLevelIsNewsToItsMakerAndToWhoeverHeldItBefore) {
    const TemplateIDType level = Level("Ridge");
    const std::string url = fmt::format("/SinglePlayer/Level?ID={}", level.GetValue());
    Record(Bob, level, RecordSPEType::Win, 9, "bob-1").Require();
    EXPECT_THAT(NoticeSubjects(Ann), ElementsAre("Bob set a new record on your level Ridge: won in 9 turns"));
    EXPECT_THAT(NoticeSubjects(Bob), testing::IsEmpty()) << "there was no record to take";

    Record(Cat, level, RecordSPEType::Win, 12, "cat-1").Require();
    EXPECT_THAT(NoticeSubjects(Ann), testing::SizeIs(1)) << "a slower win sets no record";
    Record(Cat, level, RecordSPEType::Win, 1, "cat-2").Require();
    EXPECT_THAT(NoticeSubjects(Bob), ElementsAre("Cat took your record on the level Ridge: won in 1 turn"));
    EXPECT_EQ(NoticeSubjects(Ann).front(), "Cat set a new record on your level Ridge: won in 1 turn");
    auto notices = Client->Ask(Message::GetInAppNotificationsAsync, Bob.Login(), 0, 20);
    EXPECT_EQ(notices.Require().Notifications.at(0).DataObject()["Url"], url);

    Record(Cat, BuiltInTemplate::First, RecordSPEType::Win, 1, "cat-3").Require();
    EXPECT_THAT(NoticeSubjects(Cat), testing::IsEmpty()) << "the levels of the game itself have no maker to tell";
}

TEST_F(Levels, ADevicesProgressIsMergedIntoTheServersAndKeptOnlyForLevelsThatCount) {
    Record(Bob, BuiltInTemplate::First, RecordSPEType::Win, 9);
    SPEData device{.PlayerID = Bob.ID};
    LevelResults& first = device.GetOrCreateLevelResults(BuiltInTemplate::First);
    first.AttemptCount = 3;
    first.WinCount = 2;
    first.WonInTurns = 6;
    device.GetOrCreateLevelResults(TemplateIDType(1'230'996)).Skipped = true;    // A level of the path.
    device.GetOrCreateLevelResults(TemplateIDType(2'999'999)).AttemptCount = 1;  // No such level.
    EXPECT_FALSE(Client->Ask(Message::MigrateSPEDataAsync, Bob.Login(), device, true).Error);

    auto reply = Client->Ask(Message::GetSPEDataAsync, Bob.Login(), std::optional<std::vector<TemplateIDType>>());
    const SPEData& server = *reply.Require().SPEData;
    EXPECT_EQ(server.Results.size(), 2U);
    EXPECT_EQ(server.Results.at(BuiltInTemplate::First).WonInTurns, 6);
    EXPECT_EQ(server.Results.at(BuiltInTemplate::First).AttemptCount, 3);
    EXPECT_TRUE(server.Results.at(TemplateIDType(1'230'996)).Skipped);

    device.PlayerID = Cat.ID;
    EXPECT_TRUE(Client->Ask(Message::MigrateSPEDataAsync, Bob.Login(), device, true).Is(ErrorTypes::PermissionDenied));
    SPEData damaged{.PlayerID = Bob.ID};
    damaged.GetOrCreateLevelResults(BuiltInTemplate::Fog).WinCount = 1;  // A win in no turns.
    damaged.Results.at(BuiltInTemplate::Fog).WonInTurns = 0;
    EXPECT_TRUE(Client->Ask(Message::MigrateSPEDataAsync, Bob.Login(), damaged, true).Is(ErrorTypes::ArgumentError));

    EXPECT_FALSE(Client->Ask(Message::SkipLevelAsync, Bob.Login(), BuiltInTemplate::Fog).Error);
    EXPECT_TRUE(
        Client->Ask(Message::SkipLevelAsync, Bob.Login(), BuiltInTemplate::First).Is(ErrorTypes::CannotSkipWonLevel));
}

TEST_F(Levels, PublicLevelsAreListedSortedAndPagedForAnyone) {
    const TemplateIDType easy = Level("Easy");
    const TemplateIDType hard = Level("Hard");
    const TemplateIDType loved = Level("Loved");
    Level("Draft", false);
    for (const Account* who : {&Bob, &Cat}) {
        Record(*who, easy, RecordSPEType::Win, 5);
        Record(*who, hard, RecordSPEType::Attempt, 4);
        Record(*who, loved, RecordSPEType::Attempt, 4);
        EXPECT_FALSE(Client->Ask(Message::LikeLevelAsync, who->Login(), loved, true).Error);
    }
    EXPECT_TRUE(Client->Ask(Message::LikeLevelAsync, Ann.Login(), loved, true).Is(ErrorTypes::CannotLikeYourOwnLevel));
    EXPECT_FALSE(Client->Ask(Message::LikeLevelAsync, Bob.Login(), easy, true).Error);
    EXPECT_FALSE(Client->Ask(Message::LikeLevelAsync, Bob.Login(), easy, false).Error);

    // The levels of the path, which nobody here has played, come after them.
    int total = 0;
    EXPECT_THAT(Page(LevelsSort::Newest, 0, 3, &total), ElementsAre("Loved", "Hard", "Easy"));
    EXPECT_EQ(total, 3 + static_cast<int>(BuiltInTemplate::PathLevel::All().size()));
    EXPECT_THAT(Page(LevelsSort::Newest, 1, 1), ElementsAre("Hard"));
    EXPECT_THAT(Page(LevelsSort::MostLiked, 0, 3), ElementsAre("Loved", "Hard", "Easy"));
    EXPECT_THAT(Page(LevelsSort::MostDifficult, 0, 3), ElementsAre("Loved", "Hard", "Easy"));
    EXPECT_EQ(Page(LevelsSort::Newest, total - 1, 25).size(), 1U);
    EXPECT_TRUE(Client->Ask(Message::GetLevelsAsync, Auth(), LevelsSort::Newest, -1, 25).Is(ErrorTypes::ArgumentError));

    auto liked = Client->Ask(Message::GetLikedLevelsAsync, Bob.Login());
    ASSERT_EQ(liked.Require().size(), 1U);
    EXPECT_EQ(liked.Value->at(0).NumLikes, 2);
    EXPECT_EQ(liked.Value->at(0).Template.OwnerInfoOpt->Name, "Ann");
    EXPECT_EQ(Client->Ask(Message::GetRecentlyPlayedLevelsAsync, Cat.Login()).Require().size(), 3U);

    auto signedOut = Client->Ask(Message::GetLevelDetailsAsync, Auth(), easy);
    EXPECT_EQ(signedOut.Require().NumWins, 2);
    EXPECT_EQ(signedOut.Value->RecordHolder, Bob.ID);
    EXPECT_FALSE(signedOut.Value->CreatorOpt) << "only the creator sees who played how";
    auto creator = Client->Ask(Message::GetLevelDetailsAsync, Ann.Login(), easy);
    EXPECT_EQ(creator.Require().CreatorOpt->WinFrequency.at(5), 2);

    for (int i = 0; i < 10; ++i) {
        const TemplateIDType forAnn = Client->Ask(Message::GetRandomLevelAsync, Ann.Login()).Require();
        EXPECT_TRUE(BuiltInTemplate::PathLevel::TryGet(forAnn)) << "Ann made every other level";
        const TemplateIDType forBob = Client->Ask(Message::GetRandomLevelAsync, Bob.Login()).Require();
        EXPECT_NE(forBob, easy) << "Bob has won Easy";
    }
}

TEST_F(Levels, ALevelInDevelopmentIsShownOnlyToItsCreator) {
    const TemplateIDType draft = Level("Draft", false);
    EXPECT_TRUE(Client->Ask(Message::GetLevelDetailsAsync, Bob.Login(), draft).Is(ErrorTypes::GameTemplateKeyNotFound));
    EXPECT_TRUE(Client->Ask(Message::GetLevelDetailsAsync, Auth(), draft).Is(ErrorTypes::GameTemplateKeyNotFound));
    EXPECT_FALSE(Client->Ask(Message::GetLevelDetailsAsync, Ann.Login(), draft).Error);
    EXPECT_TRUE(Client->Ask(Message::GetLevelDetailsAsync, Auth(EncodedAuth(Ann.Email, "wrong")), draft)
                    .Is(ErrorTypes::AuthFailed));
    EXPECT_TRUE(Client->Ask(Message::LikeLevelAsync, Bob.Login(), draft, true).Is(ErrorTypes::GameTemplateKeyNotFound));
    EXPECT_THAT(Page(LevelsSort::Newest, 0, 100), testing::Not(testing::Contains("Draft")));
}

}  // namespace
}  // namespace quorvel::test
