/*
 * Runs an online game against a test server to check the players' list and what opens from it:
 * popup, nudge, boot, report, colours, surrender and private chat. A click sends a request; the
 * test takes it from Game.Server, reads its arguments by position, and then answers or fails it
 * and settles before looking at the screen. Changes to the server's game are made in Game.Game or
 * Game.Standing and brought to the client by Refresh, Answer and Settle, in that order. Ada (7) is
 * the viewer, Brannoc (8) and Cassia (9) are the others the tests act on, and Cassia has already
 * surrendered when the game opens. Several tests leave the game while a request is pending, to see
 * that nothing stays on screen.
 */
#include <cstdlib>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/live/colors/local_colors_persistence.hpp"
#include "client/live/column/players_list_panel.hpp"
#include "client/live/column/right_column_manager.hpp"
#include "client/live/live_screen.hpp"
#include "client/live_dialogs/players/player_popup.hpp"
#include "client/live_dialogs/players/players_panel.hpp"
#include "client/screens/account/profile/report_player_scene.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "engine/controls/scroll_view.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/messages/game_action_message_types.hpp"
#include "shared/foundation/messages/game_chat_message_types.hpp"
#include "shared/foundation/messages/game_message_types.hpp"
#include "shared/protocol/games/game_details.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/game_chat_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/report_requests.hpp"
#include "shared/protocol/requests/turn_requests.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/players/nudge_boot_vm.hpp"
#include "shared/viewmodels/live/players/players_summary_vm.hpp"
#include "shared/viewmodels/live/players/private_chat_dialog_vm.hpp"
#include "tests/support/app/online_game.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/client/sounds_heard.hpp"

namespace quorvel {
namespace {

using namespace engine;
using testing::ElementsAre;

// The app comes from a base class and so exists before Game, which is built on it, and outlives
// it.
struct PlayersPanel : testing::Test, test::TestApp {
    test::OnlineGame Game{*this};

    // Returns void because ASSERT_TRUE needs that. Tests that change the settings or the standing
    // for the opening must do so before calling it.
    void OpenPanel() {
        Game.Open();
        // Cassia's surrender is put to the viewer first.
        Click("Not now");
        // The players stand in the lower half of the right column.
        ASSERT_TRUE(Game.Screen().RightColumn->PlayersListExpanded());
    }

    // The row is found by the player's ID, not by the name shown, so a star before the name makes
    // no difference.
    PlayerPopup& OpenPopupOf(int player) {
        Click("Player " + std::to_string(player));
        PlayerPopup* popup = Showing<PlayerPopup>();
        EXPECT_NE(popup, nullptr);
        return *popup;
    }
};

// Compares the view model with the screen: the names and labels are read from the first, and parts
// of the same text are looked for on the second.
TEST_F(PlayersPanel, ShowsEveryPlayerWithWhoIsAwaitedWhoSurrenderedAndTheViewersIncome) {
    OpenPanel();
    const PlayersSummaryVM& vm = *PlayersSummaryVM::Of(Game.VM());
    ASSERT_EQ(vm.Teams.size(), 1u) << "Without teams every player is in one";
    std::vector<std::string> names;
    // The star is part of the name's text, so the names are compared with it. Of the four, only
    // Brannoc's is bare.
    for (const auto& row : vm.Teams[0]->Players) {
        names.push_back(row->PlayerName.CurrentValue());
    }
    // Those still to move are starred; the AI, which plays at once, is not.
    EXPECT_THAT(names, ElementsAre("* Ada", "Brannoc", "* Cassia", "* AI 10"));
    EXPECT_TRUE(Ui.HasTextContaining("* Ada"));
    EXPECT_TRUE(Ui.HasTextContaining("Surrender pending"));
    EXPECT_TRUE(Ui.HasTextContaining("* = we are waiting for this player to submit orders.  We have been waiting for"));
    // Under fog only the viewer's own income is known.
    const auto& ada = vm.FindPlayer(PlayerIDType(7)).InfoLabel.CurrentValue();
    EXPECT_THAT(ada.Income.value_or(""), testing::EndsWith("armies per turn"));
    // A hidden income is an empty text here, not a missing one.
    EXPECT_EQ(vm.FindPlayer(PlayerIDType(8)).InfoLabel.CurrentValue().Income, "");
    EXPECT_EQ(vm.FindPlayer(PlayerIDType(9)).SurrenderButton.CurrentValue(), "Accept surrender");
    // The viewer's own row offers no surrender to accept, so the button has no text at all.
    EXPECT_EQ(vm.FindPlayer(PlayerIDType(7)).SurrenderButton.CurrentValue(), std::nullopt);
}

// First looks at incomes in an open game, then ends that same game and looks at how each player's
// end is worded.
TEST_F(PlayersPanel, WithoutFogEveryIncomeShowsAndAFinishedGameSaysHowEachEnded) {
    // Works on a copy and links it in place of the old settings, before the panel is opened and
    // reads them.
    auto settings = std::make_shared<GameSettings>(Game.Game.LinkedSettings().Clone());
    settings->FogLevel = GameFogLevel::NoFog;
    settings->CommerceArmyCostMultiplier = 1;
    Game.Game.LinkSettings(settings);
    // Only Brannoc is given a stock of gold. His line therefore starts with "Has 1,234 gold."
    // while Cassia's consists of her income alone.
    Game.Standing.SetResources(PlayerIDType(8), ResourceType::Gold, 1234);
    OpenPanel();
    const PlayersSummaryVM& vm = *PlayersSummaryVM::Of(Game.VM());
    EXPECT_THAT(vm.FindPlayer(PlayerIDType(8)).InfoLabel.CurrentValue().Income.value_or(""),
                testing::MatchesRegex("Has 1,234 gold\\.  [0-9]+ gold per turn"));
    EXPECT_THAT(vm.FindPlayer(PlayerIDType(9)).InfoLabel.CurrentValue().Income.value_or(""),
                testing::MatchesRegex("[0-9]+ gold per turn"));

    // Brannoc won with no territory left to him; Cassia's surrender went through.
    Game.Game.State = GameState::Finished;
    Game.Game.Players.at(PlayerIDType(8)).State = GamePlayerState::Won;
    Game.Game.Players.at(PlayerIDType(9)).State = GamePlayerState::SurrenderAccepted;
    Game.Game.Players.at(PlayerIDType(7)).State = GamePlayerState::Eliminated;
    // Gives Brannoc's territories to Ada, so that the winner holds nothing and the eliminated
    // viewer still holds land. Only the values change during the loop, never the keys, so the
    // iterator stays good.
    for (auto it = Game.Standing.Territories.begin(); it != Game.Standing.Territories.end(); ++it) {
        if (it->second.OwnerPlayerID == PlayerIDType(8)) {
            it.value().OwnerPlayerID = PlayerIDType(7);
        }
    }
    // The panel stays open; the finished state reaches it through an ordinary refresh.
    Game.VM().Refresh(RefreshSource::UserClick);
    Game.Answer();
    Settle();
    // The winner's label has no income at all, so the second part is unset and not empty as it is
    // under fog.
    EXPECT_EQ(vm.FindPlayer(PlayerIDType(8)).InfoLabel.CurrentValue(),
              (PlayersSummaryInfoLabel{"Winner!", std::nullopt}));
    EXPECT_EQ(vm.FindPlayer(PlayerIDType(9)).InfoLabel.CurrentValue().Status, "Surrendered");
    // Out of the game, but still holding territories on the map on display: shown as one who plays.
    EXPECT_EQ(vm.FindPlayer(PlayerIDType(7)).InfoLabel.CurrentValue().Status, std::nullopt);
    // The note on whom the game waits for becomes empty once the state is Finished.
    EXPECT_EQ(vm.WaitText.CurrentValue(), "") << "Nobody is waited for in a finished game";
    EXPECT_TRUE(Ui.HasTextContaining("Winner!"));
}

// The question is remembered for each player: Cassia's does not return after a refresh, but a new
// surrender by Brannoc raises his own.
TEST_F(PlayersPanel, AsksOnceAboutASurrenderThatWaitsForTheViewer) {
    Game.Open();
    EXPECT_EQ(AlertText(), "Cassia has surrendered.  Do you want to accept their surrender?");
    Click("Not now");
    // Cassia's surrender is still pending in the refreshed game, so only the memory of the first
    // answer keeps the question away.
    Game.VM().Refresh(RefreshSource::UserClick);
    Game.Answer();
    Settle();
    EXPECT_EQ(AlertText(), std::nullopt) << "Not again in this game";

    Game.Game.Players.at(PlayerIDType(8)).Surrendered = true;
    Game.VM().Refresh(RefreshSource::UserClick);
    Game.Answer();
    Settle();
    EXPECT_EQ(AlertText(), "Brannoc has surrendered.  Do you want to accept their surrender?");
    Click("Yes");
    EXPECT_EQ(WaitText(), "Accepting surrender...");
    // Taken from the server but not answered yet, so the test decides when the reply arrives.
    const auto accept = Game.Server.Take(Message::AcceptSurrenderAsync);
    EXPECT_EQ(std::get<2>(accept.Arguments), PlayerIDType(8));
    // The game is closed while the answer is on its way: the wait must not stay behind.
    Game.Screen().Close();
    Settle();
    // The answer comes after the screen has closed. It must still end the waiting note, though the
    // game it belonged to is gone from view.
    accept.Answer();
    Settle();
    EXPECT_EQ(WaitText(), std::nullopt);
}

// Two changes arrive with one refresh: the committed orders remove the star from Cassia's name,
// and the withdrawn surrender removes the note from her row.
TEST_F(PlayersPanel, ARefreshFollowsTheGameIntoTheOpenPanel) {
    OpenPanel();
    Game.Game.Players.at(PlayerIDType(9)).HasCommittedOrders = true;
    Game.Game.Players.at(PlayerIDType(9)).Surrendered = false;
    Game.VM().Refresh(RefreshSource::UserClick);
    Game.Answer();
    Settle();
    EXPECT_EQ(PlayersSummaryVM::Of(Game.VM())->FindPlayer(PlayerIDType(9)).PlayerName.CurrentValue(), "Cassia");
    EXPECT_FALSE(Ui.HasTextContaining("Surrender pending"));
}

// Follows a nudge all the way: the request and its arguments, the waiting note, the button turned
// off, and the refresh that brings the time of the nudge.
TEST_F(PlayersPanel, NudgesASlowPlayerWithTheChosenWords) {
    OpenPanel();
    PlayerPopup& popup = OpenPopupOf(9);
    ASSERT_TRUE(popup.NudgeBtn->IsInteractable());
    Click(popup.NudgeBtn);
    Click("Go already!");
    const auto nudge = Game.Server.Take(Message::NudgeAsync);
    EXPECT_EQ(std::get<1>(nudge.Arguments), PlayerIDType(9));
    EXPECT_EQ(std::get<2>(nudge.Arguments), test::OnlineGame::kGameID);
    EXPECT_EQ(std::get<3>(nudge.Arguments), 1);
    EXPECT_EQ(WaitText(), "Nudging...");
    // Until this answer the request is open and "Nudging..." stands on the screen.
    nudge.Answer();
    Settle();
    // The same popup is still used after the answer, so the button has to change in place and not
    // only when the popup is next opened.
    EXPECT_FALSE(popup.NudgeBtn->IsInteractable()) << "One nudge is enough";
    // The game is refreshed after the nudge, and its rows then tell when it was.
    EXPECT_THAT(Game.Server.Pending(), testing::Contains(MessageTypes::GameRefresh));
    // Answers the refresh that the nudge started. Without it the row's text could not yet tell of
    // the nudge.
    Game.Answer();
    Settle();
    EXPECT_THAT(PlayersSummaryVM::Of(Game.VM())->NudgeBoot()->Find(PlayerIDType(9))->NudgeText,
                testing::StartsWith("Player was nudged "));
}

// A player of the game is reported from the popup, with the game, to those who sort reports.
TEST_F(PlayersPanel, ReportsAnotherPlayerWithTheGame) {
    OpenPanel();
    PlayerPopup& popup = OpenPopupOf(9);
    ASSERT_TRUE(popup.ReportBtn->Owner().IsActiveSelf());
    Click(popup.ReportBtn);
    ReportPlayerScene& report = Shown<ReportPlayerScene>();
    // The first attempt has no reason filled in and ends in an alert. The request taken further
    // down carries the filled text, so it belongs to the second attempt.
    Click(report.SendBtn);
    EXPECT_THAT(AlertText().value_or(""), testing::StartsWith("Please say what happened"));
    Click("Okay");
    // The spaces at both ends are there to be trimmed; the request below holds the words without
    // them.
    Fill(report.ReasonBox, "  Threats in the chat  ");
    Click(report.SendBtn);
    const auto sent = Game.Server.Take(Message::ReportPlayerAsync);
    EXPECT_EQ(std::get<1>(sent.Arguments), PlayerIDType(9));
    EXPECT_EQ(std::get<2>(sent.Arguments), test::OnlineGame::kGameID);
    EXPECT_FALSE(std::get<3>(sent.Arguments).has_value());
    EXPECT_EQ(std::get<5>(sent.Arguments), "Threats in the chat");
    sent.Answer();
    Settle();
    EXPECT_EQ(AlertText(),
              "Thank you. The operator, or a player they trust to sort reports, will look at your report.");
    Click("Okay");
    // Confirming the thanks closes the scene as well, not just the alert.
    EXPECT_EQ(Showing<ReportPlayerScene>(), nullptr);
}

// The button was still enabled when it was clicked, so only the server can tell that the moment
// has passed. Its error is turned into a sentence for the player.
TEST_F(PlayersPanel, ANudgeThatCameTooLateSaysSo) {
    OpenPanel();
    Click(OpenPopupOf(9).NudgeBtn);
    Click("It's your turn.");
    Game.Server.Take(Message::NudgeAsync).Fail(ErrorTypes::CannotNudge);
    Settle();
    EXPECT_EQ(AlertText(), "Cannot nudge because another player just nudged this player or the turn just advanced.");
}

// Goes through the boot twice, once cancelled and once confirmed, and lets the server refuse the
// second.
TEST_F(PlayersPanel, BootsAfterAskingAndShowsWhyTheServerRefused) {
    OpenPanel();
    PlayerPopup& popup = OpenPopupOf(9);
    ASSERT_TRUE(popup.BootBtn->IsInteractable());
    Click(popup.BootBtn);
    // The popup is replaced by this dialog, so the reference to the popup must not be used from
    // here on.
    BootDialog* boot = Showing<BootDialog>();
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(Showing<PlayerPopup>(), nullptr) << "The popup gives way to the boot dialog";
    EXPECT_TRUE(Ui.HasTextContaining("Boot Cassia"));
    EXPECT_TRUE(Ui.HasTextContaining("Can directly boot"));
    EXPECT_TRUE(Ui.HasTextContaining("Players can be directly booted by any player if they don't move for 2 days."));

    Click(boot->DirectBootBtn);
    // Cancelling leaves the boot dialog open, with nothing sent to the server; its button is
    // clicked again below.
    Click("Cancel");
    EXPECT_THAT(Game.Server.Pending(), testing::Not(testing::Contains(MessageTypes::BootPlayer)));

    Click(boot->DirectBootBtn);
    Click("Yes, I am tired of waiting");
    const auto request = Game.Server.Take(Message::BootPlayerAsync);
    EXPECT_EQ(std::get<2>(request.Arguments), PlayerIDType(9));
    // The refusal shows its reason and a refresh follows all the same, so the client catches up
    // with a turn that may have moved on.
    request.Fail(ErrorTypes::CannotDirectBootYet);
    Settle();
    EXPECT_EQ(AlertText(), "This player cannot be booted yet. This most likely means that the turn just advanced.");
    EXPECT_THAT(Game.Server.Pending(), testing::Contains(MessageTypes::GameRefresh)) << "Refreshed even so";
}

// The second way to accept a surrender: "Not now" put the question off when the game opened, and
// the popup still offers it.
TEST_F(PlayersPanel, AcceptsASurrenderFromThePopup) {
    OpenPanel();
    PlayerPopup& popup = OpenPopupOf(9);
    ASSERT_TRUE(popup.SurrenderBtn->Owner().IsActiveInHierarchy());
    Click(popup.SurrenderBtn);
    Click("Yes");
    const auto accept = Game.Server.Take(Message::AcceptSurrenderAsync);
    EXPECT_EQ(std::get<2>(accept.Arguments), PlayerIDType(9));
    // True stands for accepting. The failure that follows is the case where Cassia took her
    // surrender back in the meantime.
    EXPECT_TRUE(std::get<3>(accept.Arguments));
    accept.Fail(ErrorTypes::CannotAcceptSurrenderOfPlayerNotSurrendered);
    Settle();
    EXPECT_EQ(AlertText(), "The surrender could not be accepted because that player has un-surrendered.");
}

// The popup is still open and the nudge unanswered when the game closes. Neither the closing nor
// the late answer may leave a waiting note or an alert.
TEST_F(PlayersPanel, LeavingWithThePopupOpenAndANudgePendingIsClean) {
    OpenPanel();
    Click(OpenPopupOf(9).NudgeBtn);
    Click("Go already!");
    // Makes sure the request really is pending before the game closes; otherwise the late answer
    // would test nothing.
    ASSERT_THAT(Game.Server.Pending(), testing::Contains(MessageTypes::Nudge));
    Game.Screen().Close();
    Settle();
    EXPECT_EQ(Showing<Live>(), nullptr);
    Game.Server.Take(Message::NudgeAsync).Answer();
    Settle();
    EXPECT_EQ(WaitText(), std::nullopt);
    EXPECT_EQ(AlertText(), std::nullopt);
}

// The colour is changed for the viewer alone. Three places are read: the game on display, the
// colours stored for this game, and the true colour, which stays Purple.
TEST_F(PlayersPanel, ChangesAPlayersColourOnThisDeviceOnly) {
    OpenPanel();
    Click(OpenPopupOf(9).ChangeColorBtn);
    EXPECT_EQ(Showing<PlayerPopup>(), nullptr);
    EXPECT_TRUE(Ui.HasTextContaining("Purple (true color)"));
    Click("Orange");
    const GameColor shown = Game.VM().Links.GameDetails().Players.at(PlayerIDType(9)).Color.value();
    EXPECT_EQ(shown.Name(), "Orange");
    EXPECT_EQ(LocalColorsPersistence::Storage(test::OnlineGame::kGameID).at(PlayerIDType(9)).Name(), "Orange");
    EXPECT_EQ(Game.VM().Links.GetTrueColor(PlayerIDType(9))->Name(), "Purple");
}

// Opens a second popup while the first is up, and expects the second to take its place.
TEST_F(PlayersPanel, OnePopupAtATime) {
    OpenPanel();
    // Starts listening after the panel is open, so that the earlier click on "Not now" is not
    // counted with the tap on the row.
    test::SoundsHeard heard;
    OpenPopupOf(9);
    EXPECT_EQ(heard.Count("Audio_ButtonTick"), 1) << "A tap on a row ticks once";
    PlayersSummaryPlayer* row = nullptr;
    // Searches for Brannoc's row by ID so that the popup can be opened directly, without a tap on
    // a row that the first popup might cover.
    for (PlayersSummaryPlayer* each : Controller().Owner().GetAllInChildren<PlayersSummaryPlayer>()) {
        row = each->VM().PlayerID == PlayerIDType(8) ? each : row;
    }
    ASSERT_NE(row, nullptr);
    PlayerPopup::Open(Stack(), Game.VM(), *row);
    Settle();
    // Counts popups that are open or opening, so one that is still closing does not count as a
    // second.
    EXPECT_EQ(std::ranges::count_if(Controller().Owner().GetAllInChildren<PlayerPopup>(),
                                    [](const PlayerPopup* popup) { return popup->IsOpenOrOpening(); }),
              1);
    EXPECT_TRUE(Ui.HasTextContaining("Brannoc"));
}

// Follows one chat from its first unread message to sending, with the IDs as the thread: they tell
// repeats apart, mark what has been seen and say where older history starts.
TEST_F(PlayersPanel, PrivateMessagesAreCountedUntilTheirChatIsOpened) {
    OpenPanel();
    PlayersSummaryPlayerVM& brannoc = PlayersSummaryVM::Of(Game.VM())->FindPlayer(PlayerIDType(8));
    // Builds a message from Brannoc to the viewer in which only the ID varies, since the counting
    // depends on nothing else here.
    const auto message = [](std::int64_t id) {
        return GameMessage{.FromPlayerID = PlayerIDType(8), .ID = id, .Message = "hi", .ToPlayerID = PlayerIDType(7)};
    };
    brannoc.GotNewMessage(message(40));
    brannoc.GotNewMessage(message(40));
    brannoc.GotNewMessage(message(41));
    EXPECT_EQ(brannoc.FlashingPMNotification.CurrentValue(), 2) << "The repeated one counts once";
    ASSERT_NE(brannoc.PrivateChatDialog, nullptr);
    // Three arrivals with the IDs 40, 40 and 41 give two unread messages, and 41 as the newest
    // known.
    EXPECT_EQ(brannoc.PrivateChatDialog->HighestKnown, 41);

    // The chat's window is open once it has been clicked.
    brannoc.PrivateChatIsUp = [] { return true; };
    // Opening the chat clears the count and reports the newest ID seen, 41, for player 8 to the
    // server.
    brannoc.PrivateMessageClicked();
    EXPECT_EQ(brannoc.FlashingPMNotification.CurrentValue(), 0);
    // The server learns that the messages were seen, and then the game is refreshed.
    const auto seen = Game.Server.Take(Message::RegisterChatViewAsync);
    EXPECT_THAT(std::get<4>(seen.Arguments), testing::Optional(ElementsAre(testing::Pair(PlayerIDType(8), 41))));
    brannoc.GotNewMessage(message(42));
    EXPECT_EQ(brannoc.FlashingPMNotification.CurrentValue(), 0) << "Read as it arrives";

    PrivateChatDialogVM& chat = *brannoc.PrivateChatDialog;
    chat.RetrieveHistoryClicked();
    // History is asked for from the oldest known message backwards. That is 40 at this point, and
    // after 39 and 38 have arrived the next limit is 38.
    const auto history = Game.Server.Take(Message::RetrievePrivateMessageHistoryAsync);
    EXPECT_EQ(std::get<2>(history.Arguments), 40);
    history.Answer(std::vector<GameMessage>{message(39), message(38)});
    Settle();
    EXPECT_EQ(chat.LowestKnown, 38);

    // A text of spaces alone is refused with false, and the next one is trimmed before sending.
    // The request taken below must therefore be the one with "See you".
    EXPECT_FALSE(chat.SendMessage("   "));
    EXPECT_TRUE(chat.SendMessage(" See you "));
    const auto sent = Game.Server.Take(Message::SendChatAsync);
    EXPECT_EQ(std::get<2>(sent.Arguments), "See you");
    EXPECT_EQ(std::get<4>(sent.Arguments), PlayerIDType(8));
    // SendMessage has already returned true by now, so a refusal by the server can only be told by
    // an alert.
    sent.Fail(ErrorTypes::StringTooLong);
    Settle();
    EXPECT_EQ(AlertText(), "Oops!  This message is too long. Try breaking it into multiple smaller messages.");
}

// A refresh that finds the game finished starts a second request for its final state. The game is
// closed between the two, and the waiting note of the second must not outlive it.
TEST_F(PlayersPanel, AGameThatEndsWhileItIsLeftLeavesNoWaitBehind) {
    OpenPanel();
    Game.Game.State = GameState::Finished;
    Game.VM().Refresh(RefreshSource::UserClick);
    // Answered by hand with the finished game rather than through Game.Answer, so that the request
    // for the latest state stays open.
    Game.Server.Take(Message::GameRefreshAsync).Answer(GameDetailsAndChat{.GameDetails = Game.Game});
    Settle();
    EXPECT_EQ(WaitText(), "Game ended...");
    const auto latest = Game.Server.Take(Message::GetLatestGameInfoAuthenticatedAsync);
    // From here on no screen is left to show the final standing, but its answer still has to clear
    // "Game ended...".
    Game.Screen().Close();
    Settle();
    latest.Answer(LatestGameInfo{.LatestStanding = Game.Standing, .TurnNumber = Game.Game.NumberOfTurns});
    Settle();
    EXPECT_EQ(WaitText(), std::nullopt);
}

/// The game at the desktop's size, a small laptop's and the phone's: the note on whom it waits for reads whole, and the
/// history's panel leaves the orders their rows.
struct PlayersPanelAtEachSize : PlayersPanel, testing::WithParamInterface<engine::ScreenInfo> {
    // Resizes before the game is opened, so the screen is laid out at the tested size from the
    // start.
    PlayersPanelAtEachSize() { Ui.Resize(GetParam()); }
};

// Measures the layout at each step that can squeeze it: the list as opened, a row that grows a
// line, a bare row that gains one, and last the history with the orders below. After each step
// that changes the game the animations are run out first.
TEST_P(PlayersPanelAtEachSize, TheWaitingNoteReadsWholeAndTheHistoryLeavesTheOrdersTheirRows) {
    Game.Open();
    Click("Not now");
    Live& live = Game.Screen();
    RightColumnManager& column = *live.RightColumn;
    // The status panel slides in.
    Ui.Advance(TimeSpan::FromSeconds(0.6));
    Settle();
    // The list can start collapsed, depending on the size. It is expanded and given time to slide,
    // so that the measuring begins from the same state everywhere.
    if (!column.PlayersListExpanded()) {
        Click(column.PlayersListCollapseButton);
        Ui.Advance(TimeSpan::FromSeconds(0.6));
        Settle();
    }
    const std::string size = fmt::format("{}x{}", GetParam().Size.x, GetParam().Size.y);
    // Saves a picture such as "live-players-1024x768.png", but only if the environment variable
    // names a folder. The checks do not depend on it.
    const auto shot = [&](const std::string& what) {
        if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
            Ui.SaveScreenshot(std::filesystem::path(folder) / fmt::format("live-{}-{}.png", what, size));
        }
    };
    // The history of quiet turns, each from the same standing.
    Game.Server.On(Message::GetGameStandingsAuthenticatedAsync, [this](const auto&, const auto&,
                                                                       const std::optional<std::vector<int>>& numbers) {
        // Gives one standing for each turn asked for, so a request for three turns gets three
        // copies of the same one.
        return std::optional(std::vector<std::optional<GameStanding>>(numbers.value().size(), Game.Standing));
    });
    Game.Server.On(Message::GetTurnsAuthenticatedAsync,
                   [](const auto&, const auto&, const std::optional<std::vector<int>>& numbers) {
                       std::vector<std::optional<GameTurn>> turns;
                       // Each turn carries its number and nothing else, in the order of the
                       // request.
                       for (const int number : numbers.value()) {
                           turns.emplace_back(GameTurn{.TurnNumber = number});
                       }
                       return std::optional(std::move(turns));
                   });
    // Called after each change to the rows. It checks that the text is there, brings it into view
    // where scrolling is allowed, and compares its rectangle with that of the list.
    const auto noteReadsWhole = [&](const std::string& when) {
        EXPECT_TRUE(Ui.HasTextContaining("* = we are waiting for this player to submit orders.")) << when;
        // Whole in sight, not scrolled half out of the list; where the players take the most of the column that they
        // may, as on a phone, the list scrolls, and the note reads whole once scrolled to.
        ScrollView& list = column.PlayersListContent->Owner().RequireInChildren<ScrollView>();
        // Scrolling is accepted only on a phone. On wider screens a range above zero would mean
        // that the column gave the list less room than it needs.
        if (!Utility::IsPhone()) {
            // A laptop's column has room for four players and the note, with the orders' few rows beneath.
            EXPECT_LE(list.Range().y, 0.f) << size << ", " << when << ": the players' list scrolls for nothing";
        }
        if (list.Range().y > 0) {
            list.ScrollIntoView(*column.PlayersListContent->WaitTextContainer);
            Settle();
        }
        // Both rectangles are read after the scrolling has settled, as they are screen positions
        // and would otherwise be out of date.
        const Rect note = column.PlayersListContent->WaitTextContainer->RectTransform().ScreenRect();
        const Rect players = list.RectTransform().ScreenRect();
        EXPECT_GE(note.Y, players.Y) << size << ", " << when << ": the note on whom the game waits for reads whole";
        EXPECT_LE(note.YMax(), players.YMax())
            << size << ", " << when << ": the note on whom the game waits for reads whole";
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty()) << size << ", " << when;
    };
    shot("players");
    noteReadsWhole("the players open");

    // Cassia's surrender goes through while the others play on: her row grows a line, and the note stays whole.
    Game.Game.Players.at(PlayerIDType(9)).State = GamePlayerState::SurrenderAccepted;
    // The new state is on the server's side only until this refresh is answered; the extra second
    // lets the row finish growing.
    Game.VM().Refresh(RefreshSource::UserClick);
    Game.Answer();
    Ui.Advance(TimeSpan::FromSeconds(1));
    Settle();
    ASSERT_TRUE(Ui.HasTextContaining("Surrendered"));
    // Finds the row through the name in it and goes up to its component. The exact comparison
    // would catch an empty second line, which a search for part of the text would miss.
    const Label& status = *Ui.Find("Player 9").GetInParents<PlayersSummaryPlayer>()->StatusLabel;
    EXPECT_EQ(status.PlainText(), "Surrendered") << "no blank line for an income that the fog hides";
    shot("players-surrendered");
    noteReadsWhole("a row surrendered");

    // Brannoc, whose income the fog hides and whose row was a name alone, gives up at once: his row grows a line
    // where it stands, and the list makes room for it rather than pushing the note out of sight.
    Game.Game.Players.at(PlayerIDType(8)).State = GamePlayerState::SurrenderAccepted;
    Game.VM().Refresh(RefreshSource::UserClick);
    Game.Answer();
    Ui.Advance(TimeSpan::FromSeconds(1));
    Settle();
    // Brannoc's row had no status line before, so this also proves that the line was created,
    // before the room for it is measured.
    ASSERT_EQ(Ui.Find("Player 8").GetInParents<PlayersSummaryPlayer>()->StatusLabel->PlainText(), "Surrendered");
    noteReadsWhole("a row without a line surrendered");

    // Steps back one turn into the history, which makes use of the two handlers set up above.
    Press(KeyCode::LeftArrow);
    Game.Answer();
    // Both conditions are needed: the state can be the history already while the turns are still
    // loading under a waiting note.
    Ui.WaitUntil([this] { return Game.VM().IsIn(LiveStateKind::History) && !WaitText(); });
    Ui.Advance(TimeSpan::FromSeconds(0.6));
    Settle();
    if (!column.OrdersListExpanded()) {
        Click(column.OrdersListCollapseButton);
        Ui.Advance(TimeSpan::FromSeconds(0.6));
        Settle();
    }
    shot("history");
    // Divided by the canvas scale, so that the minimum of 140 means the same height in the
    // layout's own units at each size.
    const float ordersHeight = column.OrdersList->RectTransform().ScreenRect().Height / UIScale::CanvasScale();
    EXPECT_GE(ordersHeight, 140.f) << size << ": the orders in the history keep room for a few rows";
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty()) << size << ", in the history";
}

// Runs the test once for each of three sizes. The last argument names the runs by size, such as
// "1024x768", which uses only the letters and digits that a test name may have.
INSTANTIATE_TEST_SUITE_P(Sizes, PlayersPanelAtEachSize,
                         testing::Values(test::kDesktopScreen, engine::ScreenInfo{.Size = {1024, 768}},
                                         test::kPhoneScreen),
                         [](const testing::TestParamInfo<engine::ScreenInfo>& info) {
                             return fmt::format("{}x{}", info.param.Size.x, info.param.Size.y);
                         });

}  // namespace
}  // namespace quorvel
