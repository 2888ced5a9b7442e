/*
 * Opens a game's history at the territory distribution and checks how the label on the picks
 * button follows the picks on show. The fixture has standings and turns answered by handlers,
 * while the test answers or fails requests for picks by hand. That split lets it steer three
 * cases: the viewer's picks shown by default, a player without picks, and picks already fetched
 * that need no new request.
 */
#include <memory>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/live/live_screen.hpp"
#include "client/live/panels/current_status_container.hpp"
#include "client/live/panels/history_status.hpp"
#include "engine/controls/button.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/game/game_turn.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/protocol/requests/turn_requests.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/history_state.hpp"
#include "tests/support/app/online_game.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// Friday night without fog and with its territories picked by hand, and a server that hands out its history.
struct HistoryPicks : testing::TestWithParam<ScreenInfo>, test::TestApp {
    test::OnlineGame Game{*this};

    HistoryPicks() : TestApp(GetParam()) {
        GameSettings settings = Game.Game.LinkedSettings().Clone();
        settings.AutomaticTerritoryDistribution = false;
        // Without fog everyone's picks may be seen.
        settings.FogLevel = GameFogLevel::NoFog;
        Game.Game.LinkSettings(std::make_shared<const GameSettings>(std::move(settings)));
        // Gives one entry for each number asked for, all the same standing: a request for three
        // turns gets three copies. The request must carry a list, as wanted is dereferenced.
        Game.Server.On(Message::GetGameStandingsAuthenticatedAsync,
                       [this](auto&&, auto&&, const std::optional<std::vector<int>>& wanted) {
                           return std::vector<std::optional<GameStanding>>(wanted->size(), Game.Standing);
                       });
        Game.Server.On(Message::GetTurnsAuthenticatedAsync,
                       [this](auto&&, auto&&, const std::optional<std::vector<int>>& wanted) {
                           std::vector<std::optional<GameTurn>> turns;
                           for (const int number : *wanted) {
                               turns.push_back(GameTurn{.TurnNumber = number, .TurnTime = Game.Game.ServerTime});
                           }
                           return turns;
                       });
    }

    // Takes at most the first three ids. The test counts three displayed orders, so the standing
    // must hold at least that many territories.
    std::vector<TerritoryIDType> SomeTerritories() const {
        std::vector<TerritoryIDType> some;
        for (const auto& [id, territory] : Game.Standing.Territories) {
            if (some.size() < 3) {
                some.push_back(id);
            }
        }
        return some;
    }
};

TEST_P(HistoryPicks, TheButtonNamesOnlyPicksThatAreOnShow) {
    Live& live = Game.Open();
    Click("Not now");
    LiveVM& vm = *live.VM();
    Press(KeyCode::G);
    Ui.WaitUntil([&] {
        Game.Answer();
        return vm.IsIn(LiveStateKind::History) && !live.CurrentStatus->IsSliding();
    });
    Settle();
    HistoryState& history = vm.History();
    HistoryCurrentStatus& panel = *live.HistoryCurrentStatus;
    // At the distribution the viewer's own picks are shown, and the button offers the others'.
    history.SetByTurnCounter(-1);
    // The wait ends once a request is left over that Game.Answer does not serve, here the one for
    // picks.
    Ui.WaitUntil([&] {
        Game.Answer();
        return !Game.Server.Pending().empty();
    });
    // Settling after an answer may bring up another request, so this goes on until none is
    // pending.
    while (!Game.Server.Pending().empty()) {
        Game.Server.Take(Message::GetTerritoryPicksAsync).Answer(SomeTerritories());
        Settle();
    }
    ASSERT_TRUE(Ui.Has("History: Territory Distribution"));
    EXPECT_EQ(history.DisplayingOrders().size(), 3u);
    EXPECT_EQ(panel.ViewPicksButton->Text(), "View picks");

    // Brannoc picked nothing: the view and the button stay as they were.
    Click(panel.ViewPicksButton);
    Click("Brannoc");
    // Brannoc's picks were not fetched before, so choosing him sends a request, and this error
    // code must surface as the alert checked below.
    Game.Server.Take(Message::GetTerritoryPicksAsync).Fail(ErrorTypes::PlayerDoesNotHavePicks);
    Settle();
    EXPECT_EQ(AlertText(), "This player did not pick territories.");
    Click("Okay");
    EXPECT_EQ(panel.ViewPicksButton->Text(), "View picks");
    EXPECT_EQ(history.DisplayingOrders().size(), 3u);

    // Ada's, kept from before, show at once and are named.
    Click(panel.ViewPicksButton);
    Click("Ada");
    Settle();
    // An empty queue shows that no second request went out: Ada's picks came from the earlier
    // answer.
    EXPECT_TRUE(Game.Server.Pending().empty());
    EXPECT_TRUE(Ui.Has("Showing Ada's picks"));
    test::SaveAsShown(*this, "history-picks-named");
}

// The names depend on the order of the values: swapping the two screens would swap their labels.
INSTANTIATE_TEST_SUITE_P(BothSizes, HistoryPicks, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const auto& info) { return info.index == 0 ? "Desktop" : "Phone"; });

}  // namespace
}  // namespace quorvel
