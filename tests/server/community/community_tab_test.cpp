/*
 * Drives the community tab and the game socket log through client requests to a test server.
 * Levels are created by request and then given their state and publication date straight in the
 * database, so a test can pick both freely. The forum and vote checks move a manual clock instead,
 * so week numbers and thread order do not depend on real time.
 */
#include <gmock/gmock.h>

#include "server/templates/template_store.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/requests/community_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "tests/server/games/game_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class CommunityTab : public GamesTest {
protected:
    const Account Ann = MakeAccount("ann@example.org", "Ann");
    const Account Bob = MakeAccount("bob@example.org", "Bob");

    // Creates a single-player level as Ann and returns its id. State and date are written in a
    // second step on the stored copy, so the template must have been created first.
    TemplateIDType Level(const std::string& name, SinglePlayerLevelState state) {
        GameTemplate made = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::SP3).Template().Clone();
        made.TemplateName = name;
        made.TemplateCategory = TemplateCategoryType::SinglePlayerLevel;
        made.SinglePlayerLevelData = SinglePlayerLevelData();
        const TemplateIDType id = Client->Ask(Message::CreateTemplateAsync, Ann.Login(), made).Require();
        Core().Db.Write([&](server::Transaction& db) {
            GameTemplate stored = *server::Templates(db).Get(id);
            stored.SinglePlayerLevelData->State = state;
            // The date follows the id: id 3 goes public three days after the base date and id 4
            // one day later, so a higher id counts as newer however fast the test runs.
            stored.SinglePlayerLevelData->DateWentPublic =
                DateTime::Utc({.Year = 2026}) + TimeSpan::FromDays(id.GetValue());
            server::Templates(db).Save(stored);
        });
        return id;
    }
};

TEST_F(CommunityTab, ShowsTheNewestPublishedLevelsToAnyone) {
    for (const char* name : {"One", "Two", "Three", "Four", "Five", "Six"}) {
        Level(name, SinglePlayerLevelState::Public);
    }
    // These two are made after Six and so carry later dates; they would head the list if the state
    // were ignored.
    Level("Draft", SinglePlayerLevelState::Development);
    Level("Old", SinglePlayerLevelState::Retired);
    // Auth() is a guest, who must see the same five names as Ann. One, the oldest of the six
    // public levels, drops off.
    for (const Auth& who : {Ann.Login(), Auth()}) {
        auto tab = Client->Ask(Message::GetCommunityTabAsync, who);
        std::vector<std::string> names;
        for (const GameTemplateInfo& level : tab.Require().NewLevels) {
            names.push_back(level.Name);
        }
        EXPECT_THAT(names, ElementsAre("Six", "Five", "Four", "Three", "Two"));
    }
    // Wrong credentials are refused rather than served as a guest.
    EXPECT_TRUE(
        Client->Ask(Message::GetCommunityTabAsync, Auth(EncodedAuth(Ann.Email, "wrong"))).Is(ErrorTypes::AuthFailed));
}

// The tab offers the vote on a map of the week before any week has been decided, and the threads last posted in.
TEST_F(CommunityTab, OffersTheFirstVoteAndTheLatestThreadsOnAFreshServer) {
    ManualClock clock{DateTime::Utc({.Year = 2026, .Month = 1, .Day = 6})};
    const auto tab = [&] { return Client->Ask(Message::GetCommunityTabAsync, Ann.Login()).Require(); };
    const CommunityTabData first = tab();
    ASSERT_TRUE(first.MapOfTheWeek) << "week 1 runs, and the tab opens it as the next week";
    EXPECT_EQ(first.MapOfTheWeek->WeekNumber, 0);
    EXPECT_FALSE(first.MapOfTheWeek->Data);
    EXPECT_FALSE(*first.VotedInNextWeek);
    EXPECT_TRUE(first.NotableForumPosts.empty());

    // Fourteen days are two weeks, which takes the week shown from 0 to 2.
    clock.Advance(TimeSpan::FromDays(14));
    for (const char* subject : {"Hello", "Rules?", "Teams"}) {
        ASSERT_FALSE(
            Client
                ->Ask(Message::CreateForumThreadAsync, Bob.Login(), 11, std::string(subject), std::string("First post"))
                .Error);
        // A minute between threads gives them distinct post times, so Teams, the last one, must
        // come first.
        clock.Advance(TimeSpan::FromMinutes(1));
    }
    const CommunityTabData later = tab();
    ASSERT_TRUE(later.MapOfTheWeek) << "a week without votes still shows, undecided";
    EXPECT_EQ(later.MapOfTheWeek->WeekNumber, 2);
    EXPECT_FALSE(later.MapOfTheWeek->Data->Data.WinningMap);
    EXPECT_FALSE(later.MapOfTheWeek->Percentage);
    std::vector<std::string> subjects;
    for (const DiscussionInfo& thread : later.NotableForumPosts) {
        subjects.push_back(thread.Subject);
    }
    EXPECT_THAT(subjects, ElementsAre("Teams", "Rules?", "Hello"));
}

TEST_F(CommunityTab, AGamesSocketLogIsToldOnlyToItsPlayers) {
    const Account cat = MakeAccount("cat@example.org", "Cat");
    const GameIDType game = Create(Ann, {InviteOf(Ann), InviteOf(Bob)});
    // The test opens no socket for this game, so the push reaches 0 sockets and must still leave a
    // line in the log.
    Core().Sockets.Push(fmt::format("Game.{}", game), RequestFrame(Message::GetServerTimeAsync, 1));
    auto log = Client->Ask(Message::GetSocketLogGameAsync, Bob.Login(), game);
    ASSERT_FALSE(log.Require().empty());
    EXPECT_THAT(log.Value->back(), HasSubstr("GetServerTime to 0 sockets"));
    // Cat's login is valid, but she was not invited to the game.
    EXPECT_TRUE(Client->Ask(Message::GetSocketLogGameAsync, cat.Login(), game).Is(ErrorTypes::PermissionDenied));
}

}  // namespace
}  // namespace quorvel::test
