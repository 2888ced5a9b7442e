#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/battles/kelv_battle_top_left.hpp"
#include "client/idle/dialogs/artifacts/kelv_artifact_info_dialog.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/tabs/session_bodies/kelv_scene_host.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/protocol/idle/kelv_sync_records.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/idle_opening.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/protocol/fake_server.hpp"

namespace quorvel {
namespace {

using namespace engine;

struct ABattleEnd : testing::Test, test::TestApp {};

TEST_F(ABattleEnd, OpensFromTheTabsWithTheRankTheyGiveTheNewerInPlaceOfTheOlder) {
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
TEST_F(ABattleEnd, ShowsTheRewardsOfFirstPlaceAsPrizesAndTheArtifactEvenWhenClosedByEscape) {
    // Signed in, against a server that says that this device holds the latest Idle data, which the rewards need.
    test::FakeServer server;
    SignIn::DoSignIn(Player::Create(PlayerIDType(5), std::nullopt, "Ada"), EncodedAuth("ada@example.com", "token"));
    server.On(Message::KelvGetRevisionsAsync, [](const std::optional<Auth>&, bool) {
        return std::optional(KelvGetRevisionsReturn{.ServerTime = TimeZk::UtcNow()});
    });
    KelvSessionScene& scene = test::OpenIdleLevelOne(*this, server);
    KelvSceneHost host(scene);
    host.OpenBattleEndDialog(1);
    Settle();
    server.AnswerAll();
    Settle();
    const KelvBattleEndDialog& end = Shown<KelvBattleEndDialog>();
    ASSERT_TRUE(end.BattlePointsLabel->Text().starts_with("You earned")) << end.BattlePointsLabel->Text();
    std::vector<std::string> icons;
    for (const Icon* icon : end.RewardsContainer->GetAllInChildren<Icon>()) {
        icons.push_back(icon->Name());
    }
    EXPECT_EQ(icons.size(), 2U) << "first place's artifact, and the first battle points' artifact";
    EXPECT_THAT(icons, testing::Not(testing::Contains("lock")));
    EXPECT_EQ(end.ClaimBtn->Text(), "Claim Artifact");
    test::LookAtEachSize(*this, test::kBothSizes, "The battle's end", "idle-battle-end",
                         {.Rest = [this] { Settle(); }});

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
        Click(info->DoneBtn);
        Settle();
        ASSERT_LE(shown.size(), 2U);
    }
    EXPECT_EQ(shown, (std::vector{KelvArtifactRarity::Epic, KelvArtifactRarity::Poor}));
}

}  // namespace
}  // namespace quorvel
