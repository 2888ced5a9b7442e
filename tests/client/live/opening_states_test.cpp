/*
 * Opens an online game in two situations where the player has no turn to build, and checks the
 * states that the screen passes through. The fixtures shape the game's data before Open, because
 * the opening is decided by what the server then answers. The path of states is read from the log,
 * since a state that is left at once could not be caught by looking at the screen.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/live/live_screen.hpp"
#include "client/live/panels/current_status_container.hpp"
#include "client/live/panels/simple_status_panels.hpp"
#include "client/live/panels/watching_status.hpp"
#include "client/platform/logging/logging.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/game/game_turn.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/turn_watch_manager.hpp"
#include "tests/support/app/online_game.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// Zed, who has no seat in Friday night, opens it after its fourth turn, in which Brannoc deployed three armies.
struct ASpectator : testing::TestWithParam<ScreenInfo>, test::TestApp {
    test::OnlineGame Game{*this};
    // The first territory found that belongs to player 8, where the replayed turn places its
    // armies.
    TerritoryIDType Deployed;

    ASpectator() : TestApp(GetParam()) {
        SignIn::DoSignIn(Player::Create(PlayerIDType(42), std::nullopt, "Zed"),
                         EncodedAuth("zed@example.com", "s3cret"));
        for (const auto& [id, territory] : Game.Standing.Territories) {
            if (territory.OwnerPlayerID == PlayerIDType(8)) {
                Deployed = id;
                break;
            }
        }
        // The numbers must agree with the order: 2 armies before, 3 deployed, 5 after. The earlier
        // standing is a copy, so it has to be changed separately.
        Game.Standing.Territories.at(Deployed).NumArmies = Armies(5);
        GameStanding before = Game.Standing;
        before.Territories.at(Deployed).NumArmies = Armies(2);
        auto turn = std::make_shared<GameTurn>();
        turn->TurnNumber = Game.Game.NumberOfTurns - 1;
        auto deploy = std::make_shared<GameOrderDeploy>(PlayerIDType(8), 3, Deployed);
        deploy->ResultObj = GameOrderResult::Create(deploy->Kind());
        turn->Orders.push_back(deploy);
        // The order and the earlier standing are locals of the constructor and are captured by
        // value, as the answer is given long after it ends. The latest standing is read from the
        // fixture at the time of the request.
        Game.Server.On(Message::GetLatestGameInfoAuthenticatedAsync, [this, before, turn](auto&&...) {
            return LatestGameInfo{.LatestStanding = Game.Standing,
                                  .LatestTurn = turn,
                                  .PreviousTurnStanding = before,
                                  .TurnNumber = Game.Game.NumberOfTurns};
        });
    }

    // Counts over the whole log buffer, which already holds the changes made while opening, so
    // callers compare two counts instead of using one.
    int StateChanges() const {
        const std::string log = Logging::GetBuffer();
        int changes = 0;
        for (std::size_t at = log.find("LiveVM: Changing state from"); at != std::string::npos;
             at = log.find("LiveVM: Changing state from", at + 1)) {
            ++changes;
        }
        return changes;
    }
};

TEST_P(ASpectator, WatchesTheTurnThatItHasNotSeenOnceAndIsThenShownTheGameAtRest) {
    Live& live = Game.Open();
    LiveVM& vm = *live.VM();
    ASSERT_EQ(vm.Links.Us(), nullptr);
    ASSERT_TRUE(vm.IsIn(LiveStateKind::WatchingLatestTurn));
    EXPECT_FALSE(TurnWatchManager::HasViewedTurn(test::OnlineGame::kGameID, Game.Game.NumberOfTurns));
    Ui.WaitUntil([&live] { return !live.CurrentStatus->IsSliding(); });
    Settle();
    test::SaveAsShown(*this, "spectator-watching");

    // The replay ends at the turn's last order; the state that builds turns has nothing for a spectator and passes
    // the game on at once.
    const int changesBefore = StateChanges();
    Click(live.WatchingLatestTurnCurrentStatus->PauseResumeBtn);
    Ui.WaitUntil(
        [&] {
            // Requests made during the replay are answered inside the wait; otherwise the game
            // could stand still for want of a reply.
            Game.Answer();
            return vm.IsIn(LiveStateKind::Static);
        },
        TimeSpan::FromSeconds(20));
    Settle();
    // Two changes: from watching to building, and from building straight on to static.
    EXPECT_EQ(StateChanges() - changesBefore, 2);
    EXPECT_TRUE(TurnWatchManager::HasViewedTurn(test::OnlineGame::kGameID, Game.Game.NumberOfTurns));
    EXPECT_EQ(vm.Standing().DisplayingStanding().Territories.at(Deployed).NumArmies,
              Game.Standing.Territories.at(Deployed).NumArmies);
    Ui.WaitUntil([&live] { return !live.CurrentStatus->IsSliding(); });
    Settle();
    EXPECT_EQ(live.CurrentStatus->Shown(), &live.StaticCurrentStatus->Owner());
    test::SaveAsShown(*this, "spectator-at-rest");

    // Opened again on this device, the game does not replay the turn.
    Press(KeyCode::Escape);
    Ui.WaitUntil([this] { return Showing<Live>() == nullptr; });
    // Viewed turns are remembered outside the screen, so a newly opened one finds this turn
    // already seen.
    Live& again = Game.Open();
    EXPECT_TRUE(again.VM()->IsIn(LiveStateKind::Static));
}

/// Ada was eliminated in the last turn, which had no orders, before she had given any for the next.
struct AnEliminatedPlayer : testing::Test, test::TestApp {
    test::OnlineGame Game{*this};

    // Must be done before Open, so that the loaded game already has Ada eliminated and without
    // committed orders.
    AnEliminatedPlayer() {
        GamePlayer& ada = Game.Game.Players.at(PlayerIDType(7));
        ada.State = GamePlayerState::Eliminated;
        ada.HasCommittedOrders = false;
    }
};

TEST_F(AnEliminatedPlayer, IsPassedThroughTheBuildingStateToTheStaticOne) {
    Live& live = Game.Open();
    const std::vector<std::string> lines = Logging::GetBufferLines();
    std::vector<std::string> changes;
    for (const std::string& line : lines) {
        if (const std::size_t at = line.find("LiveVM: Changing state from "); at != std::string::npos) {
            // 28 is the length of the text searched for, including its last space, so what remains
            // is "LiveState Loading to LiveState BuildingTurn" and the like.
            changes.push_back(line.substr(at + 28));
        }
    }
    // The list is exact, so a detour through the watching state would fail the test.
    EXPECT_THAT(changes, testing::ElementsAre("LiveState Loading to LiveState BuildingTurn",
                                              "LiveState BuildingTurn to LiveState Static"));
    EXPECT_TRUE(live.VM()->IsIn(LiveStateKind::Static));
    Ui.WaitUntil([&live] { return !live.CurrentStatus->IsSliding(); });
    Settle();
    EXPECT_EQ(live.CurrentStatus->Shown(), &live.StaticCurrentStatus->Owner());
}

// The names go by position: index 0 is the desktop screen, so the order of the values must not
// change without them.
INSTANTIATE_TEST_SUITE_P(BothSizes, ASpectator, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const auto& info) { return info.index == 0 ? "Desktop" : "Phone"; });

}  // namespace
}  // namespace quorvel
