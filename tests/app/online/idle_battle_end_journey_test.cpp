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
#include "shared/model/game/game_color.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/players/sign_in_records.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/driver/at_both_sizes.hpp"
#include "tests/support/game_server/wire_client.hpp"

// The end of an Idle battle won in first place, reached by a player on a desktop and on a phone.

namespace quorvel {
namespace {

/// Ida on a device of hers at the fixture's size, in a battle of two against Bo, who only sends requests.
struct AFirstPlace : test::OnlineFixture, testing::WithParamInterface<engine::ScreenInfo> {
    AFirstPlace()
        : OnlineFixture([](server::ServerOptions& options) {
              options.IdleBattles.DesiredPlayers = 2;
              options.IdleBattles.Countdown = std::chrono::seconds(2);
              options.IdleBattles.GameLengthMinutes = 1;
          }) {
        Screen = GetParam();
    }

    /// Bo signs up on the wire and takes the second place of the battle, which starts it.
    Auth BoJoins(int battle) {
        const SignUpReturn bo =
            Wire.Ask(Message::SignUpAsync, std::string("bo@first-place.example"), std::optional<std::string>(),
                     std::string("Bo Second"), GameColor{5}, std::string("Second-Place-4471"),
                     std::optional<std::string>(), Platform::VantorStandalone, std::optional<std::string>(),
                     std::optional<std::string>(), std::optional<Bytes>())
                .Require();
        const Auth login = EncodedAuth("bo@first-place.example", bo.AuthToken);
        // A battle is joined over the socket, which hears its pushes.
        BoSocket = std::make_unique<test::SocketClient>(Server->Port(), "bo@first-place.example|" + bo.AuthToken);
        const Reply<void> joined = BoSocket->Ask(Message::KelvBattleJoinAsync, login, battle,
                                                 CompressionUtility::CompressString("<KelvPlayer />"));
        EXPECT_FALSE(joined.Error) << joined.Error->what();
        return login;
    }

    /// The windows of the level's layer that are open and hold the player.
    std::vector<engine::Rect> WindowsInSight(const KelvSessionScene& scene) const {
        std::vector<engine::Rect> open;
        for (const Dialog* dialog : scene.GenericContainer().GetAllInChildren<Dialog>()) {
            if (dialog->IsModal && dialog->IsOpenOrOpening() && dialog->Owner().IsActiveInHierarchy()) {
                open.push_back(dialog->RectTransform().ScreenRect());
            }
        }
        return open;
    }

    /// The achievements' notices in sight, which must stand clear of every window open.
    std::set<std::string> NoticesClearOfTheWindows(const KelvSessionScene& scene, const std::string& when) const {
        std::set<std::string> shown;
        const std::vector<engine::Rect> windows = WindowsInSight(scene);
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

    test::PostClient Wire{Server->Port()};
    std::unique_ptr<test::SocketClient> BoSocket;
};

// Bo gives up, the time runs out and Ida is first: the end of the battle tells her rank and rewards, and the notices
// of the two achievements that first place earns wait beside it rather than cover it, here and over the artifacts'
// windows that follow it, one at a time.
TEST_P(AFirstPlace, SeesTheBattlesEndAndItsArtifactsWithTheAchievementsClearOfThem) {
    Start();
    SignUp("Ida First", "ida@first-place.example", "First-Place-8830");
    Click(Game().Shown<MainMenuScene>().KelvBtn);
    Game().Ui.WaitUntil([&] { return Game().Showing<KelvSessionScene>() != nullptr; }, TimeSpan::FromSeconds(20));
    Await();
    Click(Game().Shown<KelvSessionScene>().CloseBtn);
    Await();
    // Battles are for players who bought automatic conquest.
    KelvPlayerVM::Current().AP[KelvAPType::AutoConquer] = KelvAP{};

    Click(Game().Shown<KelvMainMenu>().BattlesBtn);
    Await();
    KelvMainMenuBattles& tab = *Game().Shown<KelvMainMenu>().Battles->GetInChildren<KelvMainMenuBattles>();
    Game().Ui.WaitUntil([&] { return tab.BattleID().has_value(); }, TimeSpan::FromSeconds(20));
    const int battle = *tab.BattleID();
    Click(tab.JoinBtn);
    Game().Ui.WaitUntil([&] { return Game().Ui.HasTextContaining("Waiting for players... 1 / 2"); },
                        TimeSpan::FromSeconds(20));
    const Auth bo = BoJoins(battle);
    Game().Ui.WaitUntil(
        [&] {
            const KelvSessionScene* shown = Game().Showing<KelvSessionScene>();
            return shown && shown->IsBattle() && KelvBattlePanel::Current() != nullptr;
        },
        TimeSpan::FromSeconds(30));
    Game().Advance(3000);
    Await();
    KelvSessionScene& scene = Game().Shown<KelvSessionScene>();

    ASSERT_FALSE(BoSocket->Ask(Message::KelvBattleLeaveAsync, bo, battle).Error);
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
    for (int window = 0; window < 4 && !WindowsInSight(scene).empty(); ++window) {
        ASSERT_EQ(WindowsInSight(scene).size(), 1U) << "windows at once";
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
    EXPECT_TRUE(WindowsInSight(scene).empty());
    watch(6000, "the battle's map");
    EXPECT_GE(seen.size(), 2U) << "the notices of the achievements of first place: " << testing::PrintToString(seen);
}

QUORVEL_AT_BOTH_SIZES(AFirstPlace);

}  // namespace
}  // namespace quorvel
