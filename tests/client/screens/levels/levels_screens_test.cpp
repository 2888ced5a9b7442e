/*
 * Drives the community, liked, details and own-level screens against a fake server and checks what
 * the player would see. A scene test opens a screen, takes the pending request by its message,
 * checks or answers it, settles the app and then reads labels, buttons and rows. That order
 * matters, because a screen fills in only once its reply has been given and processed. The
 * fixtures sign a player in first, so tests can tell the player's own levels from those of others.
 * The plain tests need no app, since they call static functions for texts, bar widths and list
 * order directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/platform/openers/games.hpp"
#include "client/screens/levels/community/community_levels_scene.hpp"
#include "client/screens/levels/community/level_info_control.hpp"
#include "client/screens/levels/details/level_details_scene.hpp"
#include "client/screens/levels/level_openers.hpp"
#include "client/screens/levels/mine/my_levels_scene.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/map/map_constants.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/games/game_lists.hpp"
#include "shared/protocol/levels/level_replies.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/level_requests.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/protocol/fake_server.hpp"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The signed-in player. Passing this id as an owner gives the creator's case, while ids such as 8
// and 9 stand for other people.
constexpr PlayerIDType kLevelsScreensAda{7};

struct Levels : testing::Test, test::TestApp {
    test::FakeServer Server;

    Levels() {
        // These standing answers are registered before the sign-in below, so AnswerAll has an
        // empty reply for either message and the tests don't have to take them.
        Server.On(Message::GetMyGamesAsync, [](auto&&...) { return MyGamesReturn(); });
        Server.On(Message::GetSPEDataAsync, [](auto&&...) { return GetSPEDataReturn(); });
        Player ada = Player::Create(kLevelsScreensAda, std::nullopt, "Ada");
        SignIn::DoSignIn(ada, EncodedAuth("ada@example.com", "token"));
        // Settling comes on both sides of AnswerAll: first so that requests caused by the sign-in
        // are sent, then so that their replies are processed before a test body starts.
        Settle();
        Server.AnswerAll();
        Settle();
    }

    // Sets just an id, a name made from it and a map; a test adds the owner, record or counts it
    // is about, and the rest keeps its defaults.
    static LevelInfo Level(int id) {
        LevelInfo level;
        level.Template.ID = TemplateIDType(id);
        level.Template.Name = "Level " + std::to_string(id);
        level.Template.MapID = MapConstants::TutorialMapID;
        return level;
    }

    // Needs the community scene to be on display. The cast to int lets tests compare with plain
    // literals without mixing signed and unsigned.
    int Rows() const {
        return static_cast<int>(Shown<CommunityLevelsScene>().Owner().GetAllInChildren<LevelInfoControl>().size());
    }
};

TEST(LevelRows, WinRatesAreWholePercentsAndNoAttemptsReadsNothingWon) {
    // 37 of 80 is 46.25 percent, and the fraction doesn't reach the text.
    EXPECT_EQ(LevelInfoControl::WinPercentage(37, 80), "46%");
    EXPECT_EQ(LevelInfoControl::WinPercentage(0, 0), "0%") << "no attempt is no division by zero";
    EXPECT_EQ(LevelInfoControl::WinPercentage(3, 3), "100%");
    // The leading space belongs to the result, so the text can directly follow a name.
    EXPECT_EQ(LevelInfoControl::InTurns(1), " in 1 turn");
    EXPECT_EQ(LevelInfoControl::InTurns(12), " in 12 turns");
}

TEST_F(Levels, CommunityLevelsPageThroughTheServerAndASortStartsAgain) {
    Open::CommunityLevels(Stack());
    Settle();
    auto first = Server.Take(Message::GetLevelsAsync);
    // The arguments checked are the sort, the offset and the page size. The offset counts levels,
    // not pages: page 2 asks for 25, not 1.
    EXPECT_EQ(std::get<1>(first.Arguments), LevelsSort::Newest);
    EXPECT_EQ(std::get<2>(first.Arguments), 0);
    EXPECT_EQ(std::get<3>(first.Arguments), 25);
    // A total of 60 at 25 a page makes three pages, which is why a button "2" exists although this
    // reply carries only 25 levels.
    LevelInfos page{.TotalLevels = 60};
    for (int i = 1; i <= 25; ++i) {
        page.Levels.push_back(Level(i));
    }
    first.Answer(page);
    Settle();
    EXPECT_EQ(SceneName(), "Community Levels");
    EXPECT_EQ(Rows(), 25);
    Click("2");
    auto second = Server.Take(Message::GetLevelsAsync);
    EXPECT_EQ(std::get<2>(second.Arguments), 25);
    // A single level is enough here: one row afterwards means the new page replaced the old one,
    // where appending would give 26.
    second.Answer(LevelInfos{.Levels = {Level(26)}, .TotalLevels = 60});
    Settle();
    EXPECT_EQ(Rows(), 1);

    // The sort is changed while page 2 is open, so an offset of 0 shows that the position was
    // reset and not carried over from 25.
    Click(Shown<CommunityLevelsScene>().SortBtn);
    Click("Most difficult");
    auto sorted = Server.Take(Message::GetLevelsAsync);
    EXPECT_EQ(std::get<1>(sorted.Arguments), LevelsSort::MostDifficult);
    EXPECT_EQ(std::get<2>(sorted.Arguments), 0);
}

TEST_F(Levels, NoRandomLevelIsSaidSo) {
    Open::CommunityLevels(Stack());
    Settle();
    Server.Take(Message::GetLevelsAsync).Answer(LevelInfos());
    Settle();
    Click(Shown<CommunityLevelsScene>().RandomLevelBtn);
    // An empty optional is a successful reply that holds no level, so the alert comes from the
    // screen's handling of that value and not from a failed request.
    Server.Take(Message::GetRandomLevelAsync).Answer(std::optional<TemplateIDType>());
    Settle();
    EXPECT_EQ(AlertText(), "Sorry, no levels are available!");
}

TEST_F(Levels, TheLikedListSaysWhenThereIsNoneAndPagesTheRest) {
    CommunityLevelsSubScene::Open(Stack(), true);
    Server.Take(Message::GetLikedLevelsAsync).Answer(std::vector<LevelInfo>());
    Settle();
    EXPECT_EQ(SceneName(), "Liked Community Levels");
    EXPECT_TRUE(Ui.HasTextContaining("You have not liked any levels"));
    // Refreshing sends the same request again from the open scene, which lets one test cover both
    // the empty and the filled list.
    Click(Shown<CommunityLevelsSubScene>().RefreshBtn);
    std::vector<LevelInfo> liked;
    for (int i = 1; i <= 30; ++i) {
        liked.push_back(Level(i));
    }
    Server.Take(Message::GetLikedLevelsAsync).Answer(liked);
    Settle();
    // The reply held 30 levels at once and 25 rows appear, so this list is split into pages by the
    // screen itself, unlike the community list, which asks the server for each page.
    EXPECT_EQ(Shown<CommunityLevelsSubScene>().Owner().GetAllInChildren<LevelInfoControl>().size(), 25u);
}

TEST_F(Levels, ARowShowsTheRecordTheOwnWinAndTheWinRate) {
    LevelInfo level = Level(1);
    level.RecordHolder = PlayerIDType(9);
    level.RecordHolderOpt = PlayerInfo2{.Name = "Brannoc"};
    level.RecordHolderTurns = 1;
    // The win count and the turns are separate values; 1234 turns is large enough to show the
    // thousands separator.
    level.YourResultsOpt = LevelResults{.AttemptCount = 2, .WinCount = 1, .WonInTurns = 1234};
    level.NumAttempts = 80;
    level.NumWins = 37;
    level.NumLikes = 1500;
    auto& row = Ui.Show<LevelInfoControl>(Stack(), level, true);
    EXPECT_TRUE(Ui.HasTextContaining("Record holder: "));
    EXPECT_TRUE(Ui.HasTextContaining(" in 1 turn"));
    EXPECT_TRUE(row.CheckImage->IsActiveInHierarchy());
    EXPECT_EQ(row.CompletedInTurnsLabel->Text(), "1,234");
    EXPECT_EQ(row.WinPercentageLabel->Text(), "46%");
    EXPECT_EQ(row.NumLikesLabel->Text(), "1,500");
    EXPECT_FALSE(row.CreatorContainer->IsActiveSelf());
}

TEST_F(Levels, EveryRowKeepsItsButtonsBesideItAndThePlayersNamesWhole) {
    LevelInfos page{.TotalLevels = 2};
    for (int id : {1, 2}) {
        LevelInfo level = Level(id);
        level.Template.Owner = PlayerIDType(8);
        level.Template.OwnerInfoOpt = std::make_shared<const PlayerInfo2>(PlayerInfo2{.Name = "Cressida"});
        level.RecordHolder = PlayerIDType(9);
        level.RecordHolderOpt = PlayerInfo2{.Name = "Dunstan"};
        level.RecordHolderTurns = 3;
        level.NumAttempts = 80;
        // Four digits of likes made the first row too wide for its buttons on a phone.
        level.NumLikes = id == 1 ? 1200 : 600;
        page.Levels.push_back(level);
    }
    // The size is set before the scene opens, so each pass builds the rows for that screen from
    // the start.
    for (const auto& screen : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(screen);
        Open::CommunityLevels(Stack());
        Settle();
        Server.Take(Message::GetLevelsAsync).Answer(page);
        Settle();
        const auto rows = Shown<CommunityLevelsScene>().Owner().GetAllInChildren<LevelInfoControl>();
        ASSERT_EQ(rows.size(), 2U);
        for (const LevelInfoControl* row : rows) {
            // The button's left edge must lie beyond the thumbnail's right edge, or the two would
            // overlap. The streamed name and width tell which row failed on which screen.
            EXPECT_GT(row->PlayBtn->Owner().RectTransform().ScreenRect().X,
                      row->MapThumbnail->Owner().RectTransform().ScreenRect().XMax())
                << row->GameNameLabel->Text() << " at " << screen.Size.x;
            // Taking the address of the dereferenced members gives plain pointers of one type,
            // which the braced list needs.
            for (const auto* line : {&*row->CreatorContainer, &*row->RecordHolderContainer}) {
                for (const engine::Label* name : line->GetAllInChildren<engine::Label>()) {
                    EXPECT_FALSE(name->Shown().IsTruncated()) << name->PlainText() << " at " << screen.Size.x;
                }
            }
        }
        // Closed before the next pass, so that Shown finds the scene built for the new size. The
        // row pointers above must not be used after this.
        Shown<CommunityLevelsScene>().Close();
        Settle();
    }
}

TEST(LevelDetailsChart, BarsShareTwoHundredAndNoWinIsNoBar) {
    // The first number is scaled against the second: 2 of 6 is 66.67 of 200 and is cut to 66. For
    // 1 of 500 the share is 0.4, which is raised to 1, while 0 stays 0.
    EXPECT_EQ(LevelDetailsScene::BarWidth(6, 6), 200);
    EXPECT_EQ(LevelDetailsScene::BarWidth(2, 6), 66);
    EXPECT_EQ(LevelDetailsScene::BarWidth(0, 6), 0);
    EXPECT_EQ(LevelDetailsScene::BarWidth(1, 500), 1) << "a tiny share still shows";
    // Each count picks its own singular or plural, and zero takes the plural.
    EXPECT_EQ(LevelDetailsScene::AttemptsWins(1, 0), "1 attempt 0 wins");
    EXPECT_EQ(LevelDetailsScene::AttemptsWins(2, 1), "2 attempts 1 win");
}

struct Details : Levels {
    // Builds a details reply from a clone of the default built-in template, so the level has
    // complete settings and the changes below don't touch the built-in one.
    LevelDetails Sample(std::optional<PlayerIDType> owner, SinglePlayerLevelState state) {
        auto level = std::make_shared<GameTemplate>(
            BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template().Clone());
        level->TemplateName = "Hills";
        level->Name = "Hills";
        level->TemplateOwner = owner;
        level->SinglePlayerLevelData = SinglePlayerLevelData{.State = state};
        return {.Level = level, .NumAttempts = 1200};
    }

    // Answers the details request with the given reply, then returns the scene once it is up. The
    // reference is good only while that scene stays open.
    LevelDetailsScene& OpenDetails(LevelDetails details) {
        Open::LevelDetails(Stack(), TemplateIDType(55));
        Server.Take(Message::GetLevelDetailsAsync).Answer(std::move(details));
        // Further requests may be sent before the scene appears, so pending ones are answered on
        // every check; answering once could leave the wait without an end.
        Ui.WaitUntil([&] {
            Server.AnswerAll();
            return Showing<LevelDetailsScene>() != nullptr;
        });
        Settle();
        return Shown<LevelDetailsScene>();
    }
};

TEST_F(Details, APublicLevelOfAnotherCanBeLikedAndUnliked) {
    LevelDetailsScene& screen = OpenDetails(Sample(PlayerIDType(9), SinglePlayerLevelState::Public));
    EXPECT_EQ(SceneName(), "Level: Hills");
    EXPECT_EQ(screen.AttemptsLabel->Text(), "Attempts: 1,200");
    EXPECT_EQ(screen.YourWinsLabel->Text(), "Your wins: 0");
    EXPECT_FALSE(screen.OtherVersionsPanel->IsActiveSelf()) << "no creator section";
    ASSERT_TRUE(screen.LikeBtn->Owner().IsActiveSelf());
    Click(screen.LikeBtn);
    auto like = Server.Take(Message::LikeLevelAsync);
    // True asks for a like. The button turns to "Un-like" after the reply has been processed.
    EXPECT_TRUE(std::get<2>(like.Arguments));
    like.Answer();
    Settle();
    EXPECT_EQ(screen.LikeBtn->Text(), "Un-like");
    Click(screen.LikeBtn);
    // This click asks to take the like back. As the request fails, the label must stay as it was,
    // so it has to follow the server's answer and not the click.
    Server.Take(Message::LikeLevelAsync).Fail(ErrorTypes::CannotSaveLevelResultsOnNonPublicTemplate);
    Settle();
    EXPECT_EQ(AlertText(), "Sorry, you can only Like a public template");
    EXPECT_EQ(screen.LikeBtn->Text(), "Un-like") << "nothing changed";
}

TEST_F(Details, TheOwnerAndLevelsInDevelopmentOfferNoLike) {
    EXPECT_FALSE(
        OpenDetails(Sample(kLevelsScreensAda, SinglePlayerLevelState::Public)).LikeBtn->Owner().IsActiveSelf());
    // Leaves the first details scene before opening the second; if it were still showing, the wait
    // in OpenDetails could end at once on the old scene.
    Press(engine::KeyCode::Escape);
    EXPECT_FALSE(
        OpenDetails(Sample(PlayerIDType(9), SinglePlayerLevelState::Development)).LikeBtn->Owner().IsActiveSelf());
    EXPECT_EQ(Shown<LevelDetailsScene>().StateLabel->Text(), "State: Development");
}

TEST_F(Details, TheCreatorSeesTenPlayersAndTheRestOnAsking) {
    LevelDetails details = Sample(kLevelsScreensAda, SinglePlayerLevelState::Public);
    LevelDetailsForCreator creator;
    // Eleven logs are one more than the ten shown at first, which gives the "Show 1 more" button
    // its number. Each has its own player id, from 100 to 110, though the names are equal.
    for (int i = 0; i < 11; ++i) {
        creator.PlayLogs.push_back({.PlayerInfo = PlayerInfo2{.Name = "P"},
                                    .Results = LevelResults{.PlayerID = PlayerIDType(100 + i), .AttemptCount = 1}});
    }
    // Pairs of turns and wins: two wins in 5 turns and six in 9. The chart is expected to have
    // nine rows, not two, so turn counts without a win get a row as well.
    creator.WinFrequency = {{5, 2}, {9, 6}};
    details.CreatorOpt = creator;
    LevelDetailsScene& screen = OpenDetails(details);
    // Counts afresh at each call, so it can be used before and after the click. Matching the name
    // keeps other children of the container out of the figure.
    const auto logs = [&] {
        return std::ranges::count_if(screen.PlayLogContainer->Children(),
                                     [](const engine::Object* child) { return child->Name() == "PlayLog"; });
    };
    EXPECT_EQ(logs(), 10);
    Click("Show 1 more");
    EXPECT_EQ(logs(), 11);
    EXPECT_EQ(std::ranges::count_if(screen.WinFrequencyContainer->Children(),
                                    [](const engine::Object* child) { return child->Name() == "Row"; }),
              9);
    EXPECT_TRUE(Ui.HasTextContaining("None")) << "no other versions and no saves";
}

TEST(MyLevelsList, EachLevelHasItsFirstLiveDraftBelowIt) {
    // Without a parent the entry is a level in its own right; with one it is a copy of that level.
    const auto level = [](int id, SinglePlayerLevelState state, std::optional<int> parent = std::nullopt) {
        GameTemplateInfo info{.ID = TemplateIDType(id), .Name = std::to_string(id), .State = state};
        if (parent) {
            info.ParentLevelID = TemplateIDType(*parent);
        }
        return info;
    };
    // Levels 1 and 6 have no parent and become rows. Of the copies of 1, number 2 is retired, 3 is
    // taken and 4 comes too late; the parent of 5 is not in the list. Level 6 shows that being
    // retired drops a copy but not a level itself.
    const auto rows = MyLevelsScene::Arrange({
        level(1, SinglePlayerLevelState::Public),
        level(2, SinglePlayerLevelState::Retired, 1),
        level(3, SinglePlayerLevelState::Development, 1),
        level(4, SinglePlayerLevelState::Development, 1),
        level(5, SinglePlayerLevelState::Development, 99),
        level(6, SinglePlayerLevelState::Retired),
    });
    ASSERT_EQ(rows.size(), 2u) << "drafts are no rows of their own, and an orphan draft is not shown";
    EXPECT_EQ(rows[0].first.ID, TemplateIDType(1));
    // Asserted rather than expected, because the next check reads through the optional.
    ASSERT_TRUE(rows[0].second);
    EXPECT_EQ(rows[0].second->ID, TemplateIDType(3)) << "a retired copy is left out, and the first copy counts";
    EXPECT_EQ(rows[1].first.ID, TemplateIDType(6));
    EXPECT_FALSE(rows[1].second);
}

TEST_F(Levels, MyLevelsOfferWhatEachStateAllowsAndANewOneNeedsAName) {
    MyLevelsScene::Open(Stack());
    Server.Take(Message::GetTemplatesAsync).Answer(std::vector<GameTemplateInfo>());
    Settle();
    EXPECT_TRUE(Ui.HasTextContaining("Click Create to create your first level!"));
    Click(Shown<MyLevelsScene>().CreateBtn);
    auto& dialog = Shown<CreateLevelDialog>();
    // The suggested name is made from the signed-in player's name.
    EXPECT_EQ(dialog.NameBox->Text(), "Ada's level");
    // Spaces alone count as no name. The dialog must survive the refusal, so that the player can
    // correct the entry.
    Fill(dialog.NameBox, "   ");
    Click(dialog.SubmitBtn);
    EXPECT_EQ(AlertText(), "Please enter a level name");
    Click("Okay");
    EXPECT_NE(Showing<CreateLevelDialog>(), nullptr);
    Press(engine::KeyCode::Escape);

    // The control is shown by itself with a retired level and a callback that does nothing, so no
    // server list is needed to check its buttons.
    auto& retired = Ui.Show<MyLevelControlVersion>(
        Stack(), GameTemplateInfo{.ID = TemplateIDType(1), .Name = "Hills", .State = SinglePlayerLevelState::Retired},
        false, [] {});
    EXPECT_TRUE(retired.PlayBtn->Owner().IsActiveSelf());
    EXPECT_TRUE(retired.AddDraftBtn->Owner().IsActiveSelf());
    EXPECT_FALSE(retired.RetireBtn->Owner().IsActiveSelf());
    EXPECT_FALSE(retired.EditBtn->Owner().IsActiveSelf());
    // The name is wrapped in noparse so that markup typed into it appears as plain text, while the
    // state below it uses markup for its grey.
    EXPECT_EQ(retired.NameAndStateLabel->Text(), "<noparse>Hills</noparse>\n<color=#7E7E7E>Retired</color>");
}

}  // namespace
}  // namespace quorvel
