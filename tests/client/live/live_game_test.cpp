#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/live/dialogs/attack_transfer_dialog.hpp"
#include "client/live/dialogs/deployment_slider.hpp"
#include "client/live/dialogs/order_entry.hpp"
#include "client/live/live_screen.hpp"
#include "engine/ui/ui.hpp"
#include "client/live/orders/orders_list_panel.hpp"
#include "client/live/panels/status_bar.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/viewmodels/live/orders_list/orders_list_vm.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

using namespace engine;

struct LiveGame : testing::Test, test::TestApp {
    Live* Screen() const { return Showing<Live>(); }
    LiveVM& VM() const { return *Screen()->VM(); }
    const GameStanding& Standing() const { return VM().Links.LatestStanding(); }
    const MapDetails& Map() const { return *VM().Links.Map; }
    std::string Chip(TerritoryIDType id) const { return "Territory " + Map().Territories.at(id).Name; }

    /// One of the player's territories beside a neutral one, and that neighbour.
    std::pair<TerritoryIDType, TerritoryIDType> OursBesideNeutral() const {
        const PlayerIDType us = VM().Links.RequireUs().ID();
        for (const auto& [id, territory] : Standing().Territories) {
            if (territory.OwnerPlayerID != us) {
                continue;
            }
            for (const TerritoryIDType next : Keys(Map().Territories.at(id).ConnectedTo)) {
                if (Standing().Territories.at(next).IsNeutral()) {
                    return {id, next};
                }
            }
        }
        throw std::runtime_error("No territory of ours borders a neutral one");
    }

    Live& OpenLevel(TemplateIDType level = BuiltInTemplate::First) {
        SPEManager::StartLevel(Stack(), level);
        Ui.WaitUntil([this] { return Showing<Live>() && Showing<Live>()->IsLoaded(); });
        Settle();
        return *Showing<Live>();
    }
};

TEST_F(LiveGame, ALevelOpensOnItsMapReadyToDeploy) {
    Live& live = OpenLevel();
    EXPECT_EQ(live.CurrentStatus->ShownState(), LiveStateKind::BuildingTurn);
    EXPECT_TRUE(Ui.HasTextContaining("Turn 1"));
    EXPECT_TRUE(Ui.Has("Commit"));
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
}

TEST_F(LiveGame, ATurnIsDeployedAttackedCommittedAndWatchedByClicks) {
    OpenLevel();
    const auto [ours, neutral] = OursBesideNeutral();
    const int income = VM().Links.RequireUs().Income(0, Standing()).Total();

    // The first level has no slider: each click deploys one more.
    for (int army = 0; army < income; ++army) {
        Click(Chip(ours));
    }
    EXPECT_EQ(Screen()->Entry().Slider(), nullptr);
    EXPECT_EQ(Screen()->OrdersList->RowCount(), 1u);
    EXPECT_TRUE(Ui.HasTextContaining(fmt::format("{} / {}", income, income)));

    Click("Attack/Transfer");
    Click(Chip(ours));
    Click(Chip(neutral));
    AttackTransferDialog* dialog = Screen()->Entry().AttackDialog();
    ASSERT_NE(dialog, nullptr);
    Click("OK");
    EXPECT_EQ(Screen()->OrdersList->RowCount(), 2u);

    Click("Commit");
    Ui.WaitUntil([this] { return VM().IsIn(LiveStateKind::WatchingLatestTurn); });
    // The turn plays by itself, one order after another.
    EXPECT_TRUE(Ui.Has("Pause"));
    Ui.WaitUntil([this] { return VM().IsIn(LiveStateKind::BuildingTurn); }, TimeSpan::FromSeconds(60));
    Settle();
    EXPECT_TRUE(Ui.HasTextContaining("Turn 2"));
    EXPECT_EQ(Standing().Territories.at(neutral).OwnerPlayerID, VM().Links.RequireUs().ID());
}

}  // namespace
}  // namespace quorvel
