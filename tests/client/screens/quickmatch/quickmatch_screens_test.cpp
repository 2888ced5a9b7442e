#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/platform/application/app_state.hpp"
#include "client/screens/quickmatch/leaderboards_scene.hpp"
#include "client/screens/quickmatch/quickmatch_scene.hpp"
#include "client/screens/quickmatch/quickmatch_voting_scenes.hpp"
#include "client/screens/quickmatch/quickmatch_waiting_scene.hpp"
#include "client/screens/quickmatch/templates_scene.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/toggle.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/messages/quickmatch_message_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/quickmatch_requests.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel {
namespace {

using test::Pid;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Optional;
using enum QuickmatchPlayerTemplateSetting;

GameTemplateInfo Info(int id, std::string name) {
    return {.ID = TemplateIDType(id), .Name = std::move(name)};
}

class QuickmatchScreens : public testing::Test, public test::TestClient {
protected:
    QuickmatchScreens() { SignInAs(1, "Ada").CachedAvailableCoins = 0; }

    static QuickmatchPlayerSettings Fresh() {
        QuickmatchPlayerSettings settings{.PlayerID = Pid(1), .TemplateRankUnlocked = 1};
        settings.SetTemplatesDict({{TemplateIDType(11), On}});
        return settings;
    }

    QuickmatchScene& OpenSettings(QuickmatchPlayerSettings settings = Fresh(),
                                  std::vector<GameTemplateInfo> infos = {Info(11, "Duel")}) {
        QuickmatchScene::Open(Stack());
        Server.Take(Message::GetQuickmatchSettingsAsync)
            .Answer(std::optional(GetQuickmatchSettingsReturn{.Settings = settings, .TemplatesInfo = infos}));
        Settle();
        return Shown<QuickmatchScene>();
    }

    QuickmatchWaitingScene& Wait(QuickmatchWaitingScene::Callbacks callbacks = {}) {
        PushScreen<QuickmatchWaitingScene>(Stack(), std::nullopt, std::vector{Info(11, "Duel")}, 7, false,
                                           std::move(callbacks));
        Settle();
        return Shown<QuickmatchWaitingScene>();
    }

    bool Asked(MessageType type) const {
        const std::vector<MessageType> pending = Server.Pending();
        return std::ranges::find(pending, type) != pending.end();
    }
};

TEST_F(QuickmatchScreens, SettingsThatComeForATabThatHasBegunToCloseOpenNothing) {
    SceneController& closing = SceneControllers::Create(Ui.Root());
    closing.Stack().Start();
    QuickmatchScene::Open(closing.Stack());
    closing.Owner().Destroy();
    Server.Take(Message::GetQuickmatchSettingsAsync)
        .Answer(std::optional(GetQuickmatchSettingsReturn{.Settings = Fresh(), .TemplatesInfo = {Info(11, "Duel")}}));
    Settle();
    EXPECT_EQ(Showing<QuickmatchScene>(), nullptr);
}

// A new player's introduction frames the play button and the multi-day switch and stands clear of both, at either
// size, so that what it points at can be seen and tapped; closing it takes the frames away.
TEST_F(QuickmatchScreens, TheIntroductionFramesWhatItPointsAtAndCoversNeither) {
    const auto rectOf = [](const engine::Object& object) { return object.RectTransform().ScreenRect(); };
    for (const auto size : {test::kDesktopScreen, test::kPhoneScreen}) {
        SCOPED_TRACE(size.Size.x);
        Ui.Resize(size);
        QuickmatchScene::Open(Stack());
        Server.Take(Message::GetQuickmatchSettingsAsync)
            .Answer(std::optional(GetQuickmatchSettingsReturn{
                .JustCreated = true, .Settings = Fresh(), .TemplatesInfo = {Info(11, "Duel")}}));
        Settle();
        QuickmatchScene& screen = Shown<QuickmatchScene>();
        QuickmatchIntroductionDialog* intro = Showing<QuickmatchIntroductionDialog>();
        ASSERT_NE(intro, nullptr);
        EXPECT_TRUE(Ui.HasTextContaining("Welcome to quick-match")) << "spelt as the screen's own title";
        Advance(100);
        Settle();
        const engine::Rect dialog = rectOf(intro->Owner());
        const engine::Object& multiDay = *screen.MultiDayToggle->Owner().Parent();
        for (const engine::Object* framed : {&std::as_const(screen.PlayNowBtn->Owner()), &multiDay}) {
            EXPECT_FALSE(dialog.Overlaps(rectOf(*framed))) << framed->Name();
            EXPECT_GT(framed->Require<engine::Panel>().Style().BorderWidth, 0) << framed->Name();
        }
        EXPECT_TRUE(rectOf(Ui.Root()).Contains(dialog.Center()));
        Click("Got it");
        Settle();
        EXPECT_EQ(Showing<QuickmatchIntroductionDialog>(), nullptr);
        EXPECT_EQ(screen.MultiDayToggle->Owner().Parent()->Require<engine::Panel>().Style().BorderWidth, 0);
        Press(engine::KeyCode::Escape);
        Settle();
    }
}

TEST_F(QuickmatchScreens, ChangesAreSavedLaterCutToTheirRangeAndAFailedSaveKeepsThemToSaveAgain) {
    QuickmatchScene& screen = OpenSettings();
    EXPECT_FALSE(screen.CoinWagerContainer->IsActiveInHierarchy()) << "No coins, no wager";
    EXPECT_FALSE(screen.TemplatesBtn->Owner().IsActiveInHierarchy());
    EXPECT_FALSE(screen.MultiDayToggle->IsOn());

    Click(screen.MultiDayToggle);
    Fill(screen.MultiDayBox, "25");
    Advance(4900);
    EXPECT_FALSE(Asked(MessageTypes::SetQuickmatchSettings));
    Advance(200);
    const auto saved = Server.Take(Message::SetQuickmatchSettingsAsync);
    EXPECT_EQ(std::get<1>(saved.Arguments), 10);
    EXPECT_EQ(screen.MultiDayBox->Text(), "25");
    saved.Answer();
    Settle();
    EXPECT_FALSE(screen.Saves().Dirty());

    // A change whose save the server refuses is still there to be saved, and the screen stays.
    Fill(screen.MultiDayBox, "4");
    Click(screen.CloseBtn);
    const auto refused = Server.Take(Message::SetQuickmatchSettingsAsync);
    EXPECT_THROW(
        {
            refused.Fail(ErrorTypes::ServerError);
            Settle();
        },
        ServerException)
        << "The refusal goes on to the error handling";
    Settle();
    EXPECT_TRUE(screen.Saves().Dirty());
    ASSERT_EQ(&Shown<QuickmatchScene>(), &screen);
    Click(screen.CloseBtn);
    const auto again = Server.Take(Message::SetQuickmatchSettingsAsync);
    EXPECT_EQ(std::get<1>(again.Arguments), 4);
    again.Answer();
    Settle();
    EXPECT_EQ(Showing<QuickmatchScene>(), nullptr);
}

TEST_F(QuickmatchScreens, AnUncheckableChoiceIsRefusedOnClosingAndTheWinsAreTold) {
    QuickmatchPlayerSettings settings = Fresh();
    settings.CachedNumWins = 1;
    settings.SetTemplatesDict({{TemplateIDType(11), RealTimeOnly}, {TemplateIDType(12), Off}});
    QuickmatchScene& screen = OpenSettings(settings, {Info(11, "Duel"), Info(12, "Brawl")});
    EXPECT_EQ(screen.WinsLabel->PlainText(), "You've won 1 quickmatch game\nWin 1 more game to unlock a new template.");
    ASSERT_TRUE(screen.TemplatesBtn->Owner().IsActiveInHierarchy());
    screen.MarkDirty("test");
    Click(screen.CloseBtn);
    EXPECT_THAT(AlertText(), Optional(HasSubstr("You must check at least one template for multi-day")));
    EXPECT_FALSE(Asked(MessageTypes::SetQuickmatchSettings));
    Click("Okay");
    Click(screen.TemplatesBtn);
    EXPECT_EQ(Shown<TemplatesScene>().Rows().size(), 2u);
}

TEST_F(QuickmatchScreens, PlayNowWaitsAndTheChecksComeMoreSeldomUntilAGameComes) {
    QuickmatchScene& settings = OpenSettings();
    Click(settings.PlayNowBtn);
    Server.Take(Message::QuickmatchRTRequestAsync).Answer(std::optional(QuickmatchRTRequestReturn{.RequestID = 7}));
    Settle();
    QuickmatchWaitingScene& waiting = Shown<QuickmatchWaitingScene>();
    EXPECT_TRUE(Ui.HasTextContaining("Duel"));
    const DateTime opened = TimeZk::Now();
    Skip(TimeSpan::FromSeconds(2.5));
    EXPECT_FALSE(Asked(MessageTypes::QuickmatchRTStillWaiting));
    Skip(TimeSpan::FromSeconds(0.6));
    const auto first = Server.Take(Message::QuickmatchRTStillWaitingAsync);
    EXPECT_EQ(std::get<1>(first.Arguments), 7);
    // Nothing more goes out while the check is on its way; its answer, half a minute in, sets the next one 7.5 s on.
    Skip(TimeSpan::FromSeconds(27));
    EXPECT_FALSE(Asked(MessageTypes::QuickmatchRTStillWaiting));
    first.Answer(std::optional<GameIDType>());
    Settle();
    EXPECT_NEAR((waiting.NextRequest() - opened).TotalSeconds(), 30.1 + 7.5, 0.2);
    // The socket's word of a new game of the player's, as when the match is made, asks at once.
    App().MyGamesChanged.Raise();
    Settle();
    Server.Take(Message::QuickmatchRTStillWaitingAsync).Answer(std::optional<GameIDType>());
    Settle();

    // A pushed game that is this request's is opened once, by the check's own answer.
    bool notOurs = false;
    waiting.CheckPushNotification(GameIDType(99), [&] { notOurs = true; });
    Server.Take(Message::QuickmatchRTStillWaitingAsync).Answer(std::optional(GameIDType(99)));
    Settle();
    EXPECT_FALSE(notOurs);
    EXPECT_TRUE(waiting.IsClosed());
    EXPECT_THAT(Log, HasSubstr("GameRoot: Create 99"));
    EXPECT_EQ(Sounds.size(), 1u);
    waiting.CheckPushNotification(GameIDType(99), [&] { notOurs = true; });
    EXPECT_FALSE(notOurs) << "The push of the game being opened is dropped";
    waiting.CheckPushNotification(GameIDType(100), [&] { notOurs = true; });
    EXPECT_TRUE(notOurs);
}

TEST_F(QuickmatchScreens, ACancelInTimeClosesTheWaitAndOneTooLateTakesThePlayerToTheGame) {
    // A cancel in time closes the screen and says so; a request the server has forgotten closes it quietly.
    bool cancelled = false;
    Wait({.CancelledOpt = [&] { cancelled = true; }});
    Click("Cancel");
    Server.Take(Message::QuickmatchRTCancelAsync).Answer(std::optional<GameIDType>());
    Settle();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(Showing<QuickmatchWaitingScene>(), nullptr);
    cancelled = false;
    Wait({.CancelledOpt = [&] { cancelled = true; }});
    Skip(TimeSpan::FromSeconds(3.1));
    Server.Take(Message::QuickmatchRTStillWaitingAsync).Fail(ErrorTypes::InvalidRequestID);
    Settle();
    EXPECT_EQ(Showing<QuickmatchWaitingScene>(), nullptr);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(AlertText(), std::nullopt);

    std::optional<GameIDType> got;
    Wait({.GotGameOpt = [&](GameIDType game) { got = game; }, .CancelledOpt = [&] { cancelled = true; }});
    Press(engine::KeyCode::Escape);
    Server.Take(Message::QuickmatchRTCancelAsync).Answer(std::optional(GameIDType(5)));
    Settle();
    EXPECT_EQ(got, GameIDType(5));
    EXPECT_FALSE(cancelled);
    EXPECT_THAT(
        Log,
        HasSubstr("Loading scene for pending swap us=Quickmatch Waiting (QuickmatchWaitingScene) swapFor=GameRoot"))
        << "The game takes the waiting screen's place";
    EXPECT_THAT(Log, HasSubstr("GameRoot: Create 5"));
}

TEST_F(QuickmatchScreens, LeaderboardsPageByOffsetAndOfferOnlyTheCategoriesThePlayerHas) {
    QuickmatchPlayerSettings settings = Fresh();
    settings.SetRatingsDict({{"Global", {.Rating = 1234.0}},
                             {"Template 11", {.Rating = 1234.56}},
                             {"Template 40", {.Rating = 900}},
                             {"Country Norway", {.Rating = 1000}}});
    LeaderboardsScene::Open(Stack(), settings, {Info(11, "Duel")});
    auto first = Server.Take(Message::GetQuickmatchLeaderboardsAsync);
    EXPECT_EQ(first.Arguments, std::tuple(std::string("Global"), 0, 50));
    QuickmatchLeaderboard board{.Offset = 0, .TotalRecords = 120};
    board.Players.push_back({.Info = PlayerInfo2{.Name = "Bo"}, .PlayerID = Pid(2), .Rating = 1234.0});
    first.Answer(std::optional(board));
    Settle();
    LeaderboardsScene& screen = Shown<LeaderboardsScene>();
    EXPECT_EQ(screen.HeaderLabel->PlainText(), "Your rating: 1234");
    EXPECT_EQ(LeaderboardsScene::RowRating(1234.0), "1234.0");
    EXPECT_EQ(LeaderboardsScene::RowRating(1234.56), "1234.6");
    EXPECT_EQ(LeaderboardsScene::HeaderRating(1234.56), "1234.6");
    EXPECT_THAT(screen.Categories(), ElementsAre("Global", "Template 11", "Country Norway"));
    EXPECT_EQ(screen.TemplateName(TemplateIDType(40)), "Template 40");

    Click("3");
    const auto third = Server.Take(Message::GetQuickmatchLeaderboardsAsync);
    EXPECT_EQ(std::get<1>(third.Arguments), 100);
    board.Offset = 100;
    third.Answer(std::optional(board));
    Settle();
    EXPECT_EQ(screen.PlayersContainer->Children().front()->Find("RankLabel")->Get<engine::Label>()->PlainText(), "101");

    // Another category starts again at its first rank, with its own name on the button.
    Click(screen.CategoryBtn);
    Click("Duel");
    const auto duel = Server.Take(Message::GetQuickmatchLeaderboardsAsync);
    EXPECT_EQ(duel.Arguments, std::tuple(std::string("Template 11"), 0, 50));
    board.Offset = 0;
    duel.Answer(std::optional(board));
    Settle();
    EXPECT_EQ(screen.CategoryBtn->Text(), "Duel");
    EXPECT_EQ(screen.HeaderLabel->PlainText(), "Your rating: 1234.6");

    // A category that fails to load leaves the one shown in force: its name stays on the button and its pages
    // are the ones the pager asks for.
    Click(screen.CategoryBtn);
    Click("Global");
    EXPECT_THROW(Server.Take(Message::GetQuickmatchLeaderboardsAsync).Fail(ErrorTypes::CouldNotConnect),
                 ServerException);
    Settle();
    EXPECT_EQ(screen.CategoryBtn->Text(), "Duel");
    Click("2");
    EXPECT_EQ(Server.Take(Message::GetQuickmatchLeaderboardsAsync).Arguments,
              std::tuple(std::string("Template 11"), 50, 50));
}

TEST_F(QuickmatchScreens, AVoteTakesOnlyTheVotesThePlayerHasAndAFixedTemplateTakesNone) {
    GetQuickmatchTemplatesReturn pool{.TemplateInfos = {Info(11, "Duel"), Info(2000001, "Brawl")},
                                      .YourSettings = QuickmatchPlayerSettings{.VotesUnlocked = 3}};
    pool.Templates = {{.Rank = 1, .RankFixed = true, .TemplateID = TemplateIDType(11)},
                      {.CachedNumVotes = 4, .Rank = 2, .TemplateID = TemplateIDType(2000001)}};
    pool.YourVotes = {{.NumVotes = 2, .PlayerID = Pid(1), .TemplateID = TemplateIDType(2000001)}};
    QuickmatchPlayerSettings voter = Fresh();
    voter.VotesUnlocked = 3;
    Click(OpenSettings(voter).VotingBtn);
    Server.Take(Message::GetQuickmatchTemplatesAsync).Answer(std::optional(pool));
    Settle();
    QuickmatchVotingScene& list = Shown<QuickmatchVotingScene>();
    EXPECT_EQ(list.AvailableVotes(), 1);
    EXPECT_EQ(list.HeaderLabel->PlainText(),
              "You've unlocked 3 votes, 1 of which is currently available.\nYour 2 votes are being used in the "
              "following templates:");

    // The template the player voted on leads the screen; its row opens it.
    Click(*list.TemplatesYouVotedOnContainer->Children().front()->Find("ViewBtn"));
    QuickmatchVotingTemplateScene& one = Shown<QuickmatchVotingTemplateScene>();
    EXPECT_EQ(one.TotalVotes(), 3);
    EXPECT_TRUE(one.Vote3Btn->Owner().IsActiveInHierarchy());
    EXPECT_FALSE(one.Vote2Btn->IsInteractable());
    Click(one.Vote3Btn);
    const auto vote = Server.Take(Message::SetQuickmatchTemplateVotesAsync);
    EXPECT_EQ(std::get<2>(vote.Arguments), 3);
    vote.Answer();
    Settle();
    EXPECT_FALSE(one.Vote3Btn->IsInteractable());
    EXPECT_TRUE(one.Vote2Btn->IsInteractable());
    // Closing after a vote reloads the list.
    Click(one.CloseBtn);
    EXPECT_TRUE(Asked(MessageTypes::GetQuickmatchTemplates));
    Server.Take(Message::GetQuickmatchTemplatesAsync).Answer(std::optional(pool));
    Settle();
    // So does the back key, or the list would offer votes that the player has spent.
    Click(*list.TemplatesYouVotedOnContainer->Children().front()->Find("ViewBtn"));
    Click(Shown<QuickmatchVotingTemplateScene>().Vote1Btn);
    Server.Take(Message::SetQuickmatchTemplateVotesAsync).Answer();
    Settle();
    Press(engine::KeyCode::Escape);
    Settle();
    EXPECT_EQ(Showing<QuickmatchVotingTemplateScene>(), nullptr);
    EXPECT_TRUE(Asked(MessageTypes::GetQuickmatchTemplates));
    Server.Take(Message::GetQuickmatchTemplatesAsync).Answer(std::optional(pool));
    Settle();

    PushScreen<QuickmatchVotingTemplateScene>(Stack(), pool.Templates[0], pool.TemplateInfos[0], std::nullopt, list);
    Settle();
    EXPECT_FALSE(Shown<QuickmatchVotingTemplateScene>().VotingRow->IsActiveInHierarchy());
}

TEST_F(QuickmatchScreens, AProposedMultiDayTemplateIsMadeRealTimeFirstWhenThePlayerAgrees) {
    GetQuickmatchTemplatesReturn pool{.YourSettings = QuickmatchPlayerSettings{.VotesUnlocked = 1}};
    QuickmatchVotingScene::Open(Stack());
    Server.Take(Message::GetQuickmatchTemplatesAsync).Answer(std::optional(pool));
    Settle();
    Click(Shown<QuickmatchVotingScene>().ProposeTemplateBtn);
    Server.Take(Message::GetTemplatesAsync).Answer(std::optional(std::vector{Info(2000009, "Slow one")}));
    Settle();
    Click("ProposeBtn");
    GameTemplate slow;
    slow.ID = TemplateIDType(2000009);
    slow.RealTimeGame = false;
    Server.Take(Message::GetTemplateAsync).Answer(std::optional(slow));
    Settle();
    ASSERT_THAT(AlertText(), Optional(HasSubstr("Proposed templates must be set to real-time.")));
    Click("OK");
    const auto update = Server.Take(Message::UpdateTemplateAsync);
    const GameTemplate& sent = std::get<1>(update.Arguments);
    EXPECT_TRUE(sent.RealTimeGame);
    EXPECT_EQ(sent.DirectBootTime, TimeSpan::FromMinutes(3));
    EXPECT_EQ(sent.AutoBootTime, TimeSpan::FromMinutes(3));
    EXPECT_EQ(sent.InitialBank, TimeSpan::FromMinutes(3));
    EXPECT_EQ(sent.BankingBootTimes, 0);
    update.Answer();
    Settle();
    Server.Take(Message::ProposeQuickmatchTemplateAsync).Fail(ErrorTypes::QuickmatchTemplateMustHaveAtLeastTwoPlayers);
    Settle();
    EXPECT_THAT(AlertText(), Optional(HasSubstr("at least two non-AI players")));
    EXPECT_NE(Showing<QuickmatchProposeScene>(), nullptr);
}

TEST_F(QuickmatchScreens, TheSelectionSavesOnlyAChoiceOfBothPacesAndFoldsThePacesBack) {
    QuickmatchPlayerSettings settings = Fresh();
    settings.SetTemplatesDict({{TemplateIDType(11), RealTimeOnly}, {TemplateIDType(12), MultiDayOnly}});
    TemplatesScene::Templates stored;
    int dirty = 0;
    int cleared = 0;
    PushScreen<TemplatesScene>(
        Stack(), settings, std::vector{Info(11, "Duel"), Info(12, "Brawl")},
        [&](const TemplatesScene::Templates& t) { stored = t; }, [&] { ++dirty; }, [&] { ++cleared; });
    Settle();
    TemplatesScene& screen = Shown<TemplatesScene>();
    EXPECT_TRUE(screen.ChooseByPaceToggle->IsOn());
    EXPECT_EQ(screen.HeaderLabel->PlainText(), "You've unlocked 2 templates.  Check the ones you'd like to play.");
    TemplatesSceneTemplate& brawl = *screen.Rows()[0];
    ASSERT_EQ(brawl.Template().Name, "Brawl");
    Click(brawl.MainToggleMD);
    EXPECT_EQ(stored.at(TemplateIDType(12)), Off);
    EXPECT_EQ(cleared, 1) << "Nothing left for multi-day: no save goes out";
    Click(brawl.MainToggleMD);
    EXPECT_EQ(dirty, 1);
    Click(screen.ChooseByPaceToggle);
    EXPECT_EQ(stored.at(TemplateIDType(11)), On);
    EXPECT_EQ(stored.at(TemplateIDType(12)), On);
    EXPECT_EQ(dirty, 2);
    Click(brawl.MainToggle);
    Click(screen.Rows()[1]->MainToggle);
    Click(screen.CloseBtn);
    EXPECT_THAT(AlertText(), Optional(HasSubstr("You must check at least one template")));
    Press(engine::KeyCode::Escape);
    Settle();
    EXPECT_NE(Showing<TemplatesScene>(), nullptr) << "The first press closes the popup";
    Press(engine::KeyCode::Escape);
    Settle();
    EXPECT_EQ(Showing<TemplatesScene>(), nullptr) << "Only the close button insists on a template";
}

}  // namespace
}  // namespace quorvel
