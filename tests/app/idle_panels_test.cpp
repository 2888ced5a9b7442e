/*
 * Shows the mines tab on a panel host filled with sample data and checks that its upgrade dialog
 * is replaced, not stacked. The first row's dialog is opened by a click, the second's by calling
 * the tab's opener directly while the first is still up.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/dialogs/camps/kelv_camp_dialogs.hpp"
#include "client/idle/tabs/mines/kelv_tab_body_mines.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/idle_panels/panel_host.hpp"

namespace quorvel {
namespace {

/// The whole game, with a tab of an Idle session on screen.
struct AnIdlePanel : testing::Test, test::TestApp {
    AnIdlePanel() : Host(Stack(), test::PanelLevel()) { test::FillSample(Host); }

    template <class Body>
    Body& ShowBody() {
        engine::Handle<Body> made;
        Push<test::PanelScreen>([this, &made] {
            Body& body = engine::CreateView<Body>(nullptr, Host);
            made = body;
            return engine::Node(body).GrowHeight();
        });
        // The builder fills the local handle by reference, so it must have run before the handle
        // is dereferenced and this frame ends.
        Settle();
        return *made;
    }

    test::PanelHost Host;
};

TEST_F(AnIdlePanel, ExplainsAMinesUpgradeInOneDialogAtATime) {
    Host.SessionPlayer().Player().AP[KelvAPType::Statistics] = KelvAP{.Value = 1};
    auto& tab = ShowBody<KelvTabBodyMines>();
    // Stops here with fewer than two rows, since the iterator after the first is dereferenced
    // below.
    ASSERT_GE(tab.Rows().size(), 2u);
    auto first = tab.Rows().begin();
    auto second = std::next(first);
    Click(first->second->UpgradeInfo);
    ASSERT_NE(Showing<KelvMineOrCampUpgradeDialog>(), nullptr);
    EXPECT_EQ(Showing<KelvMineOrCampUpgradeDialog>()->NameLabel->Text(), first->first);
    // Another row's, asked for while it is open, takes its place.
    KelvTabBodyMines::OpenUpgradeInfo()(
        Host, dynamic_cast<KelvAssetMine&>(*Host.SessionPlayer().AssetsOwned.at(second->first)));
    Settle();
    // The count catches a first dialog left beneath the second, which the name check alone could
    // miss.
    EXPECT_EQ(Host.GenericContainer().GetAllInChildren<KelvMineOrCampUpgradeDialog>().size(), 1u);
    EXPECT_EQ(Showing<KelvMineOrCampUpgradeDialog>()->NameLabel->Text(), second->first);
}

}  // namespace
}  // namespace quorvel
