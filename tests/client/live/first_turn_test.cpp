#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/live/live_screen.hpp"
#include "client/live/panels/current_status_container.hpp"
#include "client/live/panels/simple_status_panels.hpp"
#include "engine/ui/ui.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "tests/support/app/online_game.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// Ada has not begun her first turn: the server holds no standing for her until she does.
struct AFirstTurn : testing::TestWithParam<ScreenInfo>, test::TestApp {
    test::OnlineGame Game{*this};
    bool Begun = false;
    int Begins = 0;

    AFirstTurn() : TestApp(GetParam()) {
        Game.Server.On(Message::GetLatestGameInfoAuthenticatedAsync, [this](auto&&...) {
            return LatestGameInfo{.LatestStanding = Begun ? std::optional(Game.Standing) : std::nullopt,
                                  .TurnNumber = Game.Game.NumberOfTurns};
        });
        Game.Server.On(Message::BeginFirstTurnAsync, [this](auto&&...) {
            ++Begins;
            Begun = true;
            return std::optional(Game.Standing);
        });
    }

    Live& Open() { return Game.Open(); }
};

TEST_P(AFirstTurn, IsBegunFromItsDialogWhichHoldsTheClockUntilThen) {
    Live& live = Open();
    ASSERT_TRUE(live.VM()->IsIn(LiveStateKind::BeginFirstTurn));
    BeginFirstTurnDialog* dialog = Showing<BeginFirstTurnDialog>();
    ASSERT_NE(dialog, nullptr);
    Ui.WaitUntil([&live] { return !live.CurrentStatus->IsSliding(); });
    Settle();
    test::SaveAsShown(*this, "first-turn-begin");
    EXPECT_TRUE(Ui.HasTextContaining("The players who enter orders for the first turn the fastest will move first"));
    EXPECT_EQ(live.CurrentStatus->Shown(), &live.CurrentStatus->BeginFirstTurn->Owner());
    // The clock of the first turn sits in the dialog, which what closes the screen's windows leaves open.
    EXPECT_EQ(live.FirstTurnTimer->Owner().Parent(), dialog->TimerContainer.Get());
    EXPECT_FALSE(live.ClosePopups());
    Settle();
    EXPECT_NE(Showing<BeginFirstTurnDialog>(), nullptr);
    // Every territory is under fog meanwhile.
    for (const auto& [id, territory] : live.VM()->Standing().DisplayingStanding().Territories) {
        EXPECT_TRUE(territory.NumArmies.Fogged()) << id.ToString();
    }

    Click(dialog->BeginBtn);
    Ui.WaitUntil([&] {
        Game.Answer();
        return !live.VM()->IsIn(LiveStateKind::BeginFirstTurn);
    });
    Settle();
    Game.Answer();
    Settle();
    EXPECT_EQ(Begins, 1);
    EXPECT_TRUE(live.VM()->Links.LatestStandingOpt() != nullptr);
    EXPECT_EQ(Showing<BeginFirstTurnDialog>(), nullptr);
    // The clock flies home to the title bar.
    Advance(600);
    EXPECT_TRUE(live.FirstTurnTimer->Owner().IsInsideOf(*live.TopBarPanel));
}

INSTANTIATE_TEST_SUITE_P(BothSizes, AFirstTurn, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const auto& info) { return info.index == 0 ? "Desktop" : "Phone"; });

}  // namespace
}  // namespace quorvel
