#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/live/dialogs/attack_transfer_dialog.hpp"
#include "client/live/dialogs/deployment_slider.hpp"
#include "client/live/dialogs/order_entry.hpp"
#include "client/live/live_screen.hpp"
#include "client/live/orders/orders_list_panel.hpp"
#include "client/live/panels/status_bar.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

using namespace engine;

struct LiveGame : testing::Test, test::TestApp {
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

}  // namespace
}  // namespace quorvel
