#include <set>
#include <string>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/battles/kelv_battle_top_left.hpp"
#include "client/idle/dialogs/artifacts/kelv_artifact_info_dialog.hpp"
#include "client/idle/session/idle_time_dialog.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/tabs/session_bodies/kelv_scene_host.hpp"
#include "client/platform/account/client_side_achievement_vm.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/shell/notices/toast_manager.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/protocol/idle/kelv_sync_records.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/achievement_requests.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/idle_opening.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/app/windows_in_sight.hpp"
#include "tests/support/driver/at_both_sizes.hpp"
#include "tests/support/protocol/fake_server.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// The end of a battle on a device at the suite's size: a desktop's or a phone's held upright.
struct ABattleEnd : testing::TestWithParam<ScreenInfo>, test::TestApp {
    ABattleEnd() : TestApp(GetParam()) {}

    /// The pictures of a phone's run are named apart from those of the desktop's.
    static std::string Named(const std::string& name) {
        return GetParam().Size.x < GetParam().Size.y ? name + "-on-a-phone" : name;
    }

    /// Signed in, against a server that says that this device holds the latest Idle data, which the rewards need:
    /// the first level, with the end of a battle won in first place open over it once the server has answered.
    KelvSessionScene& EndABattleInFirstPlace() {
        KelvSessionScene& scene = OpenLevelOneSignedIn();
        KelvSceneHost(scene).OpenBattleEndDialog(1);
        Settle();
        Server.AnswerAll();
        Settle();
        return scene;
    }

    /// Signed in, against a server that says that this device holds the latest Idle data.
    KelvSessionScene& OpenLevelOneSignedIn() {
        SignIn::DoSignIn(Player::Create(PlayerIDType(5), std::nullopt, "Ada"), EncodedAuth("ada@example.com", "token"));
        Server.On(Message::KelvGetRevisionsAsync, [](const std::optional<Auth>&, bool) {
            return std::optional(KelvGetRevisionsReturn{.ServerTime = TimeZk::UtcNow()});
        });
        return test::OpenIdleLevelOne(*this, Server);
    }

    /// The server answers each achievement earned with a notice of its points.
    void NoticeEachAchievement() {
        Server.On(Message::ClientSideAchievementAsync, [this](const std::optional<Auth>&,
                                                              const std::vector<AchievementEnum>& achievements) {
            ClientSideAchievementReturn earned;
            earned.Toasts.emplace().Level = 3;
            for (const AchievementEnum achievement : achievements) {
                earned.Awarded[achievement] = true;
                PointsAwarded award{.Metadata = {PointsAwardedMetadataAchievement{.Achievement = achievement}},
                                    .NumPoints = 25};
                earned.Toasts->UnseenToasts.push_back(
                    {.Data = ToastDataPointAward{.Award = std::move(award)}, .ID = ++_nextToast});
            }
            return std::optional(std::move(earned));
        });
    }

    /// The notices that show on the tab in front.
    static std::vector<const ToastDialog*> NoticesShown() {
        std::vector<const ToastDialog*> shown;
        for (const ToastDialog* toast :
             SceneControllers::LastOpt()->PersistantDialogs().GetAllInChildren<ToastDialog>()) {
            if (toast->Owner().IsActiveInHierarchy() && toast->IsOpenOrOpening()) {
                shown.push_back(toast);
            }
        }
        return shown;
    }

    /// Closes each window of the level as it opens, the first looked at at both sizes as `shot`, and names them in the
    /// order they opened; fails where two stand open at once.
    std::vector<std::string> WindowsInTurn(KelvSessionScene& scene, const std::string& shot) {
        return test::CloseWindowsInTurn(scene.GenericContainer(), [&, first = true](Dialog& window) mutable {
            if (std::exchange(first, false)) {
                test::LookAtEachSize(*this, test::kBothSizes, "The first of the windows", Named(shot),
                                     {.Rest = [this] { Settle(); }, .Then = GetParam()});
            }
            std::string name = dynamic_cast<const IdleTimeDialog*>(&window)        ? "time away"
                               : dynamic_cast<const KelvBattleEndDialog*>(&window) ? "battle end"
                                                                                   : window.Owner().Name();
            if (const auto* info = dynamic_cast<const KelvArtifactInfoDialog*>(&window)) {
                name = "artifact";
                Advance(static_cast<int>(KelvArtifactInfoDialog::kFailsafeSeconds * 1000) + 500);
                Click(info->DoneBtn);
            } else {
                Press(KeyCode::Escape);
            }
            Settle();
            return name;
        });
    }

    test::FakeServer Server;

private:
    std::int64_t _nextToast = 100;
};

TEST_P(ABattleEnd, OpensFromTheTabsWithTheRankTheyGiveTheNewerInPlaceOfTheOlder) {
    Click(Shown<MainMenuScene>().KelvBtn);
    Ui.WaitUntil([&] { return Showing<KelvSessionScene>() != nullptr; });
    Settle();
    KelvSessionScene& scene = Shown<KelvSessionScene>();
    KelvSceneHost host(scene);
    host.OpenBattleEndDialog(2);
    Settle();
    EXPECT_EQ(Shown<KelvBattleEndDialog>().FinalRankLabel->Text(), "Final rank: 2nd");
    EXPECT_FALSE(Ui.HasTextContaining("not available"));

    host.OpenBattleEndDialog(7);
    Settle();
    EXPECT_EQ(Shown<KelvBattleEndDialog>().FinalRankLabel->Text(), "Final rank: 7th");
    EXPECT_EQ(scene.GenericContainer().GetAllInChildren<KelvBattleEndDialog>().size(), 1u);
}

// First place pays an epic artifact, and its battle points a first artifact of theirs: each is shown as a prize, not
// behind a lock, and the artifacts are shown however the dialog is closed.
TEST_P(ABattleEnd, ShowsTheRewardsOfFirstPlaceAsPrizesAndTheArtifactEvenWhenClosedByEscape) {
    KelvSessionScene& scene = EndABattleInFirstPlace();
    const KelvBattleEndDialog& end = Shown<KelvBattleEndDialog>();
    ASSERT_TRUE(end.BattlePointsLabel->Text().starts_with("You earned")) << end.BattlePointsLabel->Text();
    std::vector<std::string> icons;
    for (const Icon* icon : end.RewardsContainer->GetAllInChildren<Icon>()) {
        icons.push_back(icon->Name());
    }
    EXPECT_EQ(icons.size(), 2U) << "first place's artifact, and the first battle points' artifact";
    EXPECT_THAT(icons, testing::Not(testing::Contains("lock")));
    EXPECT_EQ(end.ClaimBtn->Text(), "Claim Artifact");
    test::LookAtEachSize(*this, test::kBothSizes, "The battle's end", Named("idle-battle-end"),
                         {.Rest = [this] { Settle(); }, .Then = GetParam()});

    Press(KeyCode::Escape);
    Settle();
    EXPECT_EQ(Showing<KelvBattleEndDialog>(), nullptr);
    // One window after the other: first place's artifact is not replaced unseen by the next.
    std::vector<KelvArtifactRarity> shown;
    while (const KelvArtifactInfoDialog* info = Showing<KelvArtifactInfoDialog>()) {
        ASSERT_EQ(scene.GenericContainer().GetAllInChildren<KelvArtifactInfoDialog>().size(), 1U);
        shown.push_back(info->Artifact().Rarity);
        // The sand over a new artifact goes by itself after a while; then it is claimed.
        Advance(static_cast<int>(KelvArtifactInfoDialog::kFailsafeSeconds * 1000) + 500);
        test::SaveAsShown(*this, "idle-battle-end-artifact-" + std::to_string(shown.size()));
        Click(info->DoneBtn);
        Settle();
        ASSERT_LE(shown.size(), 2U);
    }
    EXPECT_EQ(shown, (std::vector{KelvArtifactRarity::Epic, KelvArtifactRarity::Poor}));
}

// Back from hours away into a battle that ended in first place: the time away, the battle's end and its two
// artifacts each open alone at either size, one after the other in the order they came, and none is lost.
TEST_P(ABattleEnd, AndTheTimeAwayOpenOneAtATimeInTheOrderTheyCame) {
    KelvSessionScene& scene = OpenLevelOneSignedIn();
    scene.OpenIdleTimeDialog(TimeSpan::FromHours(2), 1200, 40);
    KelvSceneHost(scene).OpenBattleEndDialog(1);
    Settle();
    Server.AnswerAll();
    Settle();
    EXPECT_EQ(WindowsInTurn(scene, "idle-windows-in-turn"),
              (std::vector<std::string>{"time away", "battle end", "artifact", "artifact"}));
}

// The time away that comes while the battle's end is open waits for it, rather than open over it, and opens before
// the artifacts that the end brings after it.
TEST_P(ABattleEnd, OpenKeepsTheTimeAwayThatCameAfterItWaitingItsTurn) {
    KelvSessionScene& scene = EndABattleInFirstPlace();
    scene.OpenIdleTimeDialog(TimeSpan::FromHours(2), 1200, 40);
    Settle();
    EXPECT_EQ(WindowsInTurn(scene, "idle-battle-end-before-the-time-away"),
              (std::vector<std::string>{"battle end", "time away", "artifact", "artifact"}));
}

// First place earns two achievements at once, whose notices come while the battle's end is open: they stand clear of
// it and of the artifacts' windows after it at either size, rather than over its rank and its rewards, and each is
// shown in the end.
TEST_P(ABattleEnd, LeavesTheNoticesOfTheAchievementsOfFirstPlaceClearOfIt) {
    NoticeEachAchievement();
    KelvSessionScene& scene = EndABattleInFirstPlace();
    // The achievements that the rewards bring are sent once the battle's end has paid them.
    Server.AnswerAll();
    Settle();
    ASSERT_NE(Showing<KelvBattleEndDialog>(), nullptr);
    // Each notice is looked at as it opens, and every one once a window has opened beneath them, which they make way
    // for. A notice that waits is made again, so each is known by its handle, never by an address used again.
    std::set<std::string> seen;
    std::vector<Handle<ToastDialog>> looked;
    const auto noticesStandClear = [&](const std::string& when, bool all = false) {
        std::vector<Rect> windows;
        for (const Dialog* dialog : scene.GenericContainer().GetAllInChildren<Dialog>()) {
            if (dialog->IsModal && dialog->IsOpenOrOpening() && dialog->Owner().IsActiveInHierarchy()) {
                windows.push_back(dialog->RectTransform().ScreenRect());
            }
        }
        for (const ToastDialog* toast :
             SceneControllers::LastOpt()->PersistantDialogs().GetAllInChildren<ToastDialog>()) {
            if (!toast->Owner().IsActiveInHierarchy() || !toast->IsOpenOrOpening() ||
                (std::ranges::any_of(looked,
                                     [toast](const Handle<ToastDialog>& each) { return each.Get() == toast; }) &&
                 !all)) {
                continue;
            }
            looked.emplace_back(const_cast<ToastDialog*>(toast));
            seen.insert(toast->ToastText->PlainText());
            for (const Rect& window : windows) {
                EXPECT_FALSE(toast->RectTransform().ScreenRect().Overlaps(window))
                    << when << ": \"" << toast->ToastText->PlainText() << "\" over a window";
            }
        }
    };
    const auto waitAndWatch = [&](int milliseconds, const std::string& when, bool all = false) {
        for (int waited = 0; waited < milliseconds; waited += 250) {
            Advance(250);
            noticesStandClear(when, all);
        }
    };
    waitAndWatch(2000, "the battle's end");
    ASSERT_FALSE(seen.empty()) << "a notice shows where it has room";
    for (const test::LookSize& size : test::kBothSizes) {
        SCOPED_TRACE(size.Name);
        Ui.Resize(size.Screen);
        Settle();
        noticesStandClear(size.Name, true);
        test::SaveAsShown(*this, Named("idle-battle-end-achievements"));
    }
    Ui.Resize(GetParam());
    Settle();

    Press(KeyCode::Escape);
    Settle();
    while (const KelvArtifactInfoDialog* info = Showing<KelvArtifactInfoDialog>()) {
        waitAndWatch(static_cast<int>(KelvArtifactInfoDialog::kFailsafeSeconds * 1000) + 500, "an artifact", true);
        Click(info->DoneBtn);
        Settle();
    }
    waitAndWatch(ToastDialog::kShowForMilliseconds * 2 + 2000, "the map");
    EXPECT_THAT(seen, testing::UnorderedElementsAre(testing::HasSubstr("Finish an Idle Battle"),
                                                    testing::HasSubstr("Rank 1st in an Idle Battle")));
}

QUORVEL_AT_BOTH_SIZES(ABattleEnd);

}  // namespace
}  // namespace quorvel
