#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/battles/kelv_battle_menu.hpp"
#include "client/idle/battles/kelv_battle_panel.hpp"
#include "client/idle/battles/kelv_battle_top_left.hpp"
#include "client/idle/dialogs/artifacts/kelv_artifact_info_dialog.hpp"
#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/shell/notices/toast_manager.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "server/game_server.hpp"
#include "server/net/server_options.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/app/windows_in_sight.hpp"
#include "tests/support/driver/at_both_sizes.hpp"
#include "tests/support/game_server/wire_client.hpp"

// The end of an Idle battle won in first place, reached by a player on a desktop and on a phone.

namespace quorvel {
namespace {

const std::string kBoEmail = "bo@first-place.example";

/// Ida on a device of hers at the fixture's size, in a battle of two against Bo, who signed up on a device of his and
/// plays from the wire.
struct AnIdleBattleWonFirst : test::OnlineFixture, testing::WithParamInterface<engine::ScreenInfo> {
    AnIdleBattleWonFirst()
        : OnlineFixture([](server::ServerOptions& options) {
              options.IdleBattles.DesiredPlayers = 2;
              options.IdleBattles.Countdown = std::chrono::seconds(2);
              options.IdleBattles.GameLengthMinutes = 1;
          }) {
        Screen = GetParam();
    }

    /// Bo takes the second place of the battle over a socket of his, which starts it.
    void BoJoins(int battle) {
        Bo = std::make_unique<test::SocketClient>(Server->Port(), kBoEmail + "|" + BoToken);
        const Reply<void> joined = Bo->Ask(Message::KelvBattleJoinAsync, BoLogin(), battle,
                                           CompressionUtility::CompressString("<KelvPlayer />"));
        ASSERT_FALSE(joined.Error) << joined.Error->what();
    }
    Auth BoLogin() const { return EncodedAuth(kBoEmail, BoToken); }

    /// The achievements' notices in sight, which must stand clear of every window open.
    std::set<std::string> NoticesClearOfTheWindows(const KelvSessionScene& scene, const std::string& when) const {
        std::set<std::string> shown;
        std::vector<engine::Rect> windows;
        for (const Dialog* window : test::WindowsInSight(scene.GenericContainer())) {
            windows.push_back(window->RectTransform().ScreenRect());
        }
        for (const ToastDialog* toast :
             SceneControllers::LastOpt()->PersistantDialogs().GetAllInChildren<ToastDialog>()) {
            if (!toast->Owner().IsActiveInHierarchy() || !toast->IsOpenOrOpening()) {
                continue;
            }
            shown.insert(toast->ToastText->PlainText());
            for (const engine::Rect& window : windows) {
                EXPECT_FALSE(toast->RectTransform().ScreenRect().Overlaps(window))
                    << when << ": \"" << toast->ToastText->PlainText() << "\" over a window";
            }
        }
        return shown;
    }

    std::string BoToken;
    std::unique_ptr<test::SocketClient> Bo;
};

// Bo gives up, the time runs out and Ida is first: the end of the battle tells her rank and rewards, and the notices
// of the two achievements that first place earns wait beside it rather than cover it, here and over the artifacts'
// windows that follow it, one at a time.
TEST_P(AnIdleBattleWonFirst, SeesTheBattlesEndAndItsArtifactsWithTheAchievementsClearOfThem) {
    // Bo signs up on a device of his, which he leaves; he plays on from the wire.
    Start();
    SignUp("Bo Second", kBoEmail, "Second-Place-4471");
    BoToken = SignIn::AuthToken().value();
    Start();
    SignUp("Ida First", "ida@first-place.example", "First-Place-8830");
    // The Idle mode opens on its first level, from which she goes back to its menu; battles are for players who
    // bought automatic conquest.
    Click(Game().Shown<MainMenuScene>().KelvBtn);
    Game().Ui.WaitUntil([&] { return Game().Showing<KelvSessionScene>() != nullptr; }, TimeSpan::FromSeconds(20));
    Back();
    ASSERT_NE(Game().Showing<KelvMainMenu>(), nullptr);
    KelvPlayerVM::Current().AP[KelvAPType::AutoConquer] = KelvAP{};

    // She joins the open battle from the menu's tab, and Bo after her.
    Click(Game().Shown<KelvMainMenu>().BattlesBtn);
    Await();
    KelvMainMenuBattles& tab = *Game().Shown<KelvMainMenu>().Battles->GetInChildren<KelvMainMenuBattles>();
    Game().Ui.WaitUntil([&] { return tab.BattleID().has_value(); }, TimeSpan::FromSeconds(20));
    const int battle = *tab.BattleID();
    Click(tab.JoinBtn);
    Game().Ui.WaitUntil([&] { return Game().Ui.HasTextContaining("Waiting for players... 1 / 2"); },
                        TimeSpan::FromSeconds(20));
    BoJoins(battle);
    KelvSessionScene* fight = nullptr;
    Game().Ui.WaitUntil(
        [&] {
            fight = Game().Showing<KelvSessionScene>();
            return fight && fight->IsBattle() && KelvBattlePanel::Current();
        },
        TimeSpan::FromSeconds(30));
    KelvSessionScene& scene = *fight;
    Game().Advance(3000);
    Await();

    // Bo gives up, and the battle's minute runs out.
    ASSERT_FALSE(Bo->Ask(Message::KelvBattleLeaveAsync, BoLogin(), battle).Error);
    Game().Ui.PassTime(TimeSpan::FromMinutes(1));
    Game().Ui.WaitUntil([&] { return Game().Showing<KelvBattleEndDialog>() != nullptr; }, TimeSpan::FromSeconds(30));
    KelvBattleEndDialog& end = Game().Shown<KelvBattleEndDialog>();
    EXPECT_EQ(end.FinalRankLabel->Text(), "Final rank: 1st");
    Game().Ui.WaitUntil([&] { return end.BattlePointsLabel->Text().starts_with("You earned"); },
                        TimeSpan::FromSeconds(20));

    // The notices come while the end is open; each in sight is looked at as time passes.
    std::set<std::string> seen;
    const auto watch = [&](int milliseconds, const std::string& when) {
        for (int waited = 0; waited < milliseconds; waited += 250) {
            Game().Advance(250);
            seen.merge(NoticesClearOfTheWindows(scene, when));
        }
    };
    watch(2000, "the battle's end");
    EXPECT_THAT(Game().Ui.LayoutProblems(), testing::IsEmpty());
    test::SaveAsShown(Game(), "idle-first-place-end");

    // The artifacts that first place wins follow, each alone once its card is revealed, and the notices stand clear
    // of them too.
    Click(end.ClaimBtn);
    int artifacts = 0;
    for (int window = 0; window < 4 && !test::WindowsInSight(scene.GenericContainer()).empty(); ++window) {
        ASSERT_EQ(test::WindowsInSight(scene.GenericContainer()).size(), 1U) << "windows at once";
        KelvArtifactInfoDialog* artifact = Game().Showing<KelvArtifactInfoDialog>();
        ASSERT_NE(artifact, nullptr) << "a window other than an artifact's";
        ++artifacts;
        Game().Ui.WaitUntil(
            [&] {
                watch(250, "an artifact");
                return artifact->DoneBtn->Owner().IsActiveInHierarchy() && artifact->DoneBtn->IsInteractable();
            },
            TimeSpan::FromSeconds(20));
        Click(artifact->DoneBtn);
    }
    EXPECT_EQ(artifacts, 2) << "first place wins two artifacts";
    EXPECT_TRUE(test::WindowsInSight(scene.GenericContainer()).empty());
    watch(6000, "the battle's map");
    EXPECT_GE(seen.size(), 2U) << "the notices of the achievements of first place: " << testing::PrintToString(seen);
}

QUORVEL_AT_BOTH_SIZES(AnIdleBattleWonFirst);

}  // namespace
}  // namespace quorvel
