#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/chat/panel/chat_dialog.hpp"
#include "client/chat/panel/chat_panel.hpp"
#include "client/live/chat/live_chat.hpp"
#include "client/live/live_screen.hpp"
#include "client/live/panels/current_status_container.hpp"
#include "client/live/panels/history_status.hpp"
#include "engine/ui/ui.hpp"
#include "shared/model/game/game_turn.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/protocol/games/game_message.hpp"
#include "shared/protocol/requests/turn_requests.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/history_state.hpp"
#include "tests/support/app/online_game.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// Friday night, whose chat runs over its second turn into its third, with a server that hands out its history: three
/// turns without orders over one standing.
struct ChatOverTheTurns : testing::TestWithParam<ScreenInfo>, test::TestApp {
    // Built from the app itself, which is ready by then because base classes are constructed
    // before members.
    test::OnlineGame Game{*this};

    ChatOverTheTurns() : TestApp(GetParam()) {
        Game.Server.On(Message::GetGameStandingsAuthenticatedAsync,
                       [this](auto&&, auto&&, const std::optional<std::vector<int>>& wanted) {
                           // Returns one standing for each turn asked for, so the reply has the
                           // same length as the request. The list is dereferenced unchecked, so
                           // both handlers need requests that name their turns.
                           return std::vector<std::optional<GameStanding>>(wanted->size(), Game.Standing);
                       });
        Game.Server.On(Message::GetTurnsAuthenticatedAsync,
                       [this](auto&&, auto&&, const std::optional<std::vector<int>>& wanted) {
                           std::vector<std::optional<GameTurn>> turns;
                           for (const int number : *wanted) {
                               // Echoes the number that was asked for, so the turns come back in
                               // the order of the request.
                               turns.push_back(GameTurn{.TurnNumber = number, .TurnTime = Game.Game.ServerTime});
                           }
                           return turns;
                       });
    }
};

TEST_P(ChatOverTheTurns, ATurnsLineInTheOpenDrawerShowsThatTurnInTheHistoryInSight) {
    Live& live = Game.Open();
    Click("Not now");
    LiveVM& vm = *live.VM();
    // Message turn numbers count from zero while the chat's lines count from one. The step from 1
    // to 2 between these messages gives the line "Turn 3" that is clicked below.
    vm.GotNewChat(std::vector<GameMessage>{{.Date = Game.Game.ServerTime,
                                            .FromPlayerID = PlayerIDType(8),
                                            .ID = 1,
                                            .Message = "Good luck",
                                            .TurnNumber = 1},
                                           {.Date = Game.Game.ServerTime,
                                            .FromPlayerID = PlayerIDType(8),
                                            .ID = 2,
                                            .Message = "You too",
                                            .TurnNumber = 2}},
                  false);
    Click(live.ChatDrawer->CollapseButton);
    // Gives the drawer time to open, since its lines can't be clicked before that.
    Advance(500);
    ASSERT_TRUE(live.ChatDrawer->IsOpen());

    Click("Turn 3");
    Ui.WaitUntil([&] {
        // Answers on every pass, because history needs replies from the server before it can show
        // a turn. The wait also covers the status panel's slide, so that its buttons are at rest
        // when they are clicked.
        Game.Answer();
        return vm.IsIn(LiveStateKind::History) && !live.CurrentStatus->IsSliding();
    });
    Settle();
    HistoryState& history = vm.History();
    EXPECT_EQ(history.Turn(), TurnCounter(3));
    EXPECT_TRUE(Ui.HasTextContaining("Turn 3 of 3"));
    test::SaveAsShown(*this, "history-from-chat");
    // Its panel is there to be used, not under the drawer the line was in.
    Click(live.HistoryCurrentStatus->PrevTurnButton);
    // Stepping to another turn may ask the server again, so the replies are delivered before the
    // turn is read.
    Game.Answer();
    Settle();
    EXPECT_EQ(history.Turn(), TurnCounter(2));
}

TEST_P(ChatOverTheTurns, ATurnsLineInTheChatsHistoryWindowClosesItAndShowsThatTurn) {
    Live& live = Game.Open();
    Click("Not now");
    LiveVM& vm = *live.VM();
    std::vector<GameMessage> older;
    for (std::int64_t id = 1; id <= 4; ++id) {
        // IDs 1 and 2 fall in turn number 0 and IDs 3 and 4 in number 1, so there is one change of
        // turn, shown as "Turn 2".
        older.push_back({.Date = Game.Game.ServerTime,
                         .FromPlayerID = PlayerIDType(8),
                         .ID = id,
                         .Message = fmt::format("line {}", id),
                         .TurnNumber = id <= 2 ? 0 : 1});
    }
    // Opens the window directly with these messages instead of loading them through the panel.
    live.ChatDrawer->ChatPanel->LaunchChatDialog(false, older);
    Settle();
    ASSERT_NE(Showing<ChatDialog>(), nullptr);

    Click("Turn 2");
    Ui.WaitUntil([&] {
        Game.Answer();
        return vm.IsIn(LiveStateKind::History) && !live.CurrentStatus->IsSliding();
    });
    Settle();
    // The window has to be gone, or it would stay in front of the history it led to.
    EXPECT_EQ(Showing<ChatDialog>(), nullptr);
    EXPECT_EQ(vm.History().Turn(), TurnCounter(2));
    test::SaveAsShown(*this, "history-from-chat-window");
    // Goes forward this time, from turn 2 to turn 3.
    Click(live.HistoryCurrentStatus->NextTurnButton);
    Game.Answer();
    Settle();
    EXPECT_EQ(vm.History().Turn(), TurnCounter(3));
}

// The names go by position, so the desktop screen must stay first in the list of values.
INSTANTIATE_TEST_SUITE_P(BothSizes, ChatOverTheTurns, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const auto& info) { return info.index == 0 ? "Desktop" : "Phone"; });

}  // namespace
}  // namespace quorvel
