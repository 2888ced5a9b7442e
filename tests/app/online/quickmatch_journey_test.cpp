#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/live/live_screen.hpp"
#include "client/live/menu/live_menu.hpp"
#include "client/live/panels/building_turn_status.hpp"
#include "client/live_dialogs/end_game/end_game_dialog.hpp"
#include "client/screens/account/sign_in/sign_in_scenes.hpp"
#include "client/screens/main_menu/ladder_scene.hpp"
#include "client/screens/main_menu/multi_player_tab.hpp"
#include "client/screens/quickmatch/leaderboards_scene.hpp"
#include "client/screens/quickmatch/quickmatch_scene.hpp"
#include "client/screens/quickmatch/quickmatch_waiting_scene.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "server/game_server.hpp"
#include "server/net/server_core.hpp"
#include "server/quickmatch/quickmatch_service.hpp"
#include "server/templates/template_store.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/requests/quickmatch_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/level_player.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/game_server/wire_client.hpp"

namespace quorvel {
namespace {

constexpr const char* kQuickmatchPassword = "Correct-Horse-7731";

/// A quick-match pool of one template, a duel whose territories are dealt out, so that the first turn is one of
/// deploying rather than of picks.
struct AQuickmatch : test::OnlineFixture {
    /// The template is saved as one of the owner's, as a template proposed by a player would be.
    void MakePool(PlayerIDType owner) {
        Server->Core().Db.Write([&](server::Transaction& db) {
            Duel = server::Templates(db).Create(PlayersTemplate("Quick duel", owner));
            db.Execute("DELETE FROM quickmatch_templates");
            server::QuickmatchService::DefineFixed(db, Duel, 2, 1, 1);
        });
    }

    void SignInAs(const std::string& email) { SignInWithEmail(email, kQuickmatchPassword); }

    QuickmatchScene& OpenQuickmatch() {
        Click("Multi-player");
        Click("Quick-match");
        Await();
        return Game().Shown<QuickmatchScene>();
    }

    static bool Says(const engine::Object& row, std::string_view part) {
        return std::ranges::any_of(row.GetAllInChildren<engine::Label>(), [&](const engine::Label* label) {
            return label->PlainText().find(part) != std::string::npos;
        });
    }

    void TheFirstPlayerIsTakenIntoTheMatchAsSoonAsItIsMade(const engine::ScreenInfo& screen);

    TemplateIDType Duel;
};

TEST_F(AQuickmatch, TwoPlayersQueuedByClicksPlayTheirGameAndTheLeaderboardsShowTheResult) {
    Start();
    SignUp("Ada Quick", "ada@quick.example", kQuickmatchPassword);
    const PlayerIDType ada = SignIn::CurrentPlayer().ID;
    MakePool(ada);

    // The first visit explains the screen; the player then asks for a real-time game, and waits.
    QuickmatchScene& settings = OpenQuickmatch();
    Game().Ui.WaitUntil([this] { return Game().Ui.Has("Got it"); }, TimeSpan::FromSeconds(5));
    Look("quickmatch-introduction");
    Click("Got it");
    EXPECT_FALSE(settings.TemplatesBtn->Owner().IsActiveInHierarchy()) << "One template is all there is to choose";
    EXPECT_FALSE(settings.LeaderboardsBtn->Owner().IsActiveInHierarchy()) << "Ada has no rating yet";
    // The page and its tab say the feature's name as the menu's button does.
    EXPECT_THAT(Game().Ui.Texts(), testing::Not(testing::Contains("Quickmatch")));
    Look("quickmatch-settings");
    Click(settings.PlayNowBtn);
    Await();
    QuickmatchWaitingScene& waiting = Game().Shown<QuickmatchWaitingScene>();
    EXPECT_TRUE(Game().Ui.HasTextContaining("Quick duel"));
    EXPECT_FALSE(waiting.IsClosed());
    Look("quickmatch-waiting");

    // Bob asks on his device and is put in a game with Ada at once.
    Start();
    SignUp("Bob Quick", "bob@quick.example", kQuickmatchPassword);
    const PlayerIDType bob = SignIn::CurrentPlayer().ID;
    OpenQuickmatch();
    Click("Got it");
    Click(Game().Shown<QuickmatchScene>().PlayNowBtn);
    test::LevelPlayer& bobs = EnterTheGame();
    EXPECT_TRUE(bobs.VM().Links.GameDetails().LinkedSettings().IsQuickmatchGame);
    EXPECT_TRUE(bobs.VM().Links.GameDetails().LinkedSettings().RealTimeGame);
    DeployAndCommit();

    // Ada comes back, finds the game on her list, and plays her turn, which ends the first round.
    Start();
    SignInAs("ada@quick.example");
    Click("Multi-player");
    Click(Game().Shown<MultiPlayerTab>().RefreshBtn);
    Game().Ui.WaitUntil([this] { return Game().Ui.HasTextContaining("Quickmatch Quick duel"); },
                        TimeSpan::FromSeconds(20));
    Click("Quickmatch Quick duel");
    test::LevelPlayer& adas = EnterTheGame();
    ASSERT_TRUE(adas.VM().Links.GameDetails().Players.contains(bob));
    DeployAndCommit();
    Game().Ui.WaitUntil([&] { return adas.VM().Links.GameDetails().NumberOfTurns >= 1; }, TimeSpan::FromSeconds(30));

    // Then she gives up, and Bob has won.
    Click(adas.Screen().MenuBtn);
    Click(std::string(LiveMenu::kSurrenderItem));
    Click("Yes, I give up");
    Game().Ui.WaitUntil([&] { return adas.VM().Links.IsFinished(); }, TimeSpan::FromSeconds(30));
    EXPECT_EQ(adas.VM().Links.GameDetails().Players.at(bob).State, GamePlayerState::Won);
    // The end of the game tells her what it did to her ratings.
    Game().Ui.WaitUntil([this] { return Game().Showing<EndGameDialog>() != nullptr; }, TimeSpan::FromSeconds(20));
    Await();
    EXPECT_TRUE(Game().Ui.HasTextContaining("Your Global rating decreased by"));
    EXPECT_TRUE(Game().Ui.HasTextContaining("Your Real-time rating decreased by"));
    // The duel was a ranked game of the real-time ladder, which the dialog offers to look at.
    EndGameDialog& ended = Game().Shown<EndGameDialog>();
    ASSERT_TRUE(ended.ViewLadderBtn);
    EXPECT_TRUE(ended.ViewLadderBtn->Owner().IsActiveInHierarchy());
    // It leads to the ladder's page, where the duel moved the standings: Bob first.
    Click(ended.ViewLadderBtn);
    Await();
    LadderScene& ladder = Game().Shown<LadderScene>();
    ASSERT_EQ(ladder.Page().Teams.size(), 2u);
    EXPECT_EQ(ladder.Page().TeamNames.at(ladder.Page().Teams[0].ID), "Bob Quick");
    EXPECT_GT(ladder.Page().Teams[0].CurrentRating, ladder.Page().MyTeam->CurrentRating);
    EXPECT_EQ(ladder.Page().MyTeam->CurrentRank, 2);
    EXPECT_FALSE(ladder.JoinContainer->IsActiveInHierarchy()) << "quick-match makes the real-time ladder's games";
    Look("quickmatch-ladder");
    Click(ladder.CloseBtn);
    Game().Settle();
    LeaveTheGame();

    // A first game lost takes her rating no further than where everyone starts, so it earns no rating achievement.
    BackToMenu();
    EXPECT_FALSE(Game().Ui.HasTextContaining("Achievement unlocked: Quickmatch rate"));

    // The leaderboards rank Bob above her.
    QuickmatchScene& after = OpenQuickmatch();
    ASSERT_TRUE(after.LeaderboardsBtn->Owner().IsActiveInHierarchy());
    Click(after.LeaderboardsBtn);
    Await();
    LeaderboardsScene& board = Game().Shown<LeaderboardsScene>();
    const auto rows = board.PlayersContainer->Children();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(Says(*rows[0], "Bob Quick"));
    EXPECT_TRUE(Says(*rows[1], "Ada Quick"));
    EXPECT_THAT(board.HeaderLabel->PlainText(), testing::StartsWith("Your rating: "));
    Look("quickmatch-leaderboards");
    EXPECT_EQ(board.Categories().front(), "Global");
    // The real-time board, chosen by its button, ranks them the same way.
    Click(board.CategoryBtn);
    Click("Real-time");
    Await();
    EXPECT_EQ(board.CategoryBtn->Text(), "Real-time");
    const auto realTime = board.PlayersContainer->Children();
    ASSERT_EQ(realTime.size(), 2u);
    EXPECT_TRUE(Says(*realTime[0], "Bob Quick"));
    Look("quickmatch-leaderboards-real-time");
    EXPECT_EQ(SignIn::CurrentPlayer().ID, ada);
}

// The first player waits, on her desktop or her phone, long enough that her wait asks the server only every half
// minute. The second one's request makes the match, and her socket is told of the new game: she is in it at once, not
// at the wait's next question.
void AQuickmatch::TheFirstPlayerIsTakenIntoTheMatchAsSoonAsItIsMade(const engine::ScreenInfo& screen) {
    Screen = screen;
    Start();
    SignUp("Ada Quick", "ada@quick.example", kQuickmatchPassword);
    MakePool(SignIn::CurrentPlayer().ID);
    OpenQuickmatch();
    Game().Ui.WaitUntil([this] { return Game().Ui.Has("Got it"); }, TimeSpan::FromSeconds(5));
    // The welcome spells the feature's name as the menu's button and the page do, in its title as in its words.
    EXPECT_TRUE(Game().Ui.Has("Welcome to quick-match"));
    for (const std::string& text : Game().Ui.Texts()) {
        EXPECT_FALSE(ContainsText(text, "quickmatch")) << text;
    }
    Click("Got it");
    // The page and its tab say the feature's name as the menu's button does.
    EXPECT_THAT(Game().Ui.Texts(), testing::Not(testing::Contains("Quickmatch")));
    Click(Game().Shown<QuickmatchScene>().PlayNowBtn);
    Await();
    ASSERT_NE(Game().Showing<QuickmatchWaitingScene>(), nullptr);
    // The wait asks ever less often, and after three minutes every half minute.
    for (int second = 0; second < 190; second += 5) {
        Game().Advance(5000);
        Await();
    }
    ASSERT_NE(Game().Showing<QuickmatchWaitingScene>(), nullptr);

    test::PostClient bob(Server->Port());
    const SignUpReturn made =
        *bob.Ask(Message::SignUpAsync, std::string("bob@quick.example"), std::optional<std::string>(),
                 std::string("Bob Quick"), GameColor{5}, std::string(kQuickmatchPassword), std::optional<std::string>(),
                 Platform::Tests, std::optional<std::string>(), std::optional<std::string>(), std::optional<Bytes>())
             .Value;
    const QuickmatchRTRequestReturn matched =
        bob.Ask(Message::QuickmatchRTRequestAsync, Auth(EncodedAuth("bob@quick.example", made.AuthToken))).Require();
    ASSERT_TRUE(matched.GameID);
    const DateTime asked = TimeZk::Now();
    Game().Ui.WaitUntil([this] { return Game().Showing<Live>() != nullptr; }, TimeSpan::FromSeconds(10));
    EXPECT_LT((TimeZk::Now() - asked).TotalSeconds(), 2.0) << "she was taken in at the wait's next question";
    test::LevelPlayer& adas = EnterTheGame();
    EXPECT_EQ(adas.VM().Links.GameID, *matched.GameID);
    Look(screen.Size.x < 600 ? "quickmatch-matched-phone" : "quickmatch-matched");
}

TEST_F(AQuickmatch, TheFirstPlayerIsTakenIntoTheMatchAsSoonAsItIsMade) {
    TheFirstPlayerIsTakenIntoTheMatchAsSoonAsItIsMade(test::kDesktopScreen);
}

TEST_F(AQuickmatch, TheFirstPlayerIsTakenIntoTheMatchAsSoonAsItIsMadeOnAPhone) {
    TheFirstPlayerIsTakenIntoTheMatchAsSoonAsItIsMade(test::kPhoneScreen);
}

}  // namespace
}  // namespace quorvel
