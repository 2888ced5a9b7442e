#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/sync/kelv_gift_applied_dialog.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/platform/application/device.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/saves/kelv_player_xml.hpp"
#include "shared/idle/saves/kelv_session_xml.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/sync/kelv_revision_tracker.hpp"
#include "shared/protocol/idle/kelv_sync_records.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/idle_opening.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/idle/level_run.hpp"
#include "tests/support/protocol/fake_server.hpp"

namespace quorvel {
namespace {

/// A signed-in player who owns automatic conquest, on the first level, its opening revision check answered.
struct ARevisionCheck : testing::Test, test::TestApp {
    ARevisionCheck() {
        SignIn::DoSignIn(Player::Create(PlayerIDType(5), std::nullopt, "Ada"), EncodedAuth("ada@example.com", "t"));
    }

    KelvSessionScene& Open() {
        KelvSessionScene& scene = test::OpenIdleLevelOne(*this, Server);
        Server.Take(Message::KelvGetRevisionsAsync).Answer(Revisions(std::nullopt, std::nullopt));
        Settle();
        KelvPlayerVM::Current().AP[KelvAPType::AutoConquer] = KelvAP{};
        return scene;
    }
    static std::optional<KelvGetRevisionsReturn> Revisions(std::optional<std::string> token,
                                                           std::optional<int> battle) {
        return KelvGetRevisionsReturn{.BattleID = battle, .RevToken = std::move(token), .ServerTime = TimeZk::UtcNow()};
    }
    static bool IndicatorShown(const KelvSessionScene& scene) {
        return scene.BattleIndicatorBtn->Owner().IsActiveInHierarchy();
    }

    test::FakeServer Server;
};

// A revision that another device wrote brings the server's copy first and leaves the indicator alone; a current one
// goes on with the caller's continuation and only then shows the battle that the server reports.
TEST_F(ARevisionCheck, ShowsTheBattleOnlyWhenUpToDateAndAfterTheContinuation) {
    KelvSessionScene& scene = Open();
    ASSERT_FALSE(IndicatorShown(scene));

    int continued = 0;
    scene.CheckRevision([&](const std::optional<std::string>&) { ++continued; }, nullptr, false);
    Server.Take(Message::KelvGetRevisionsAsync).Answer(Revisions("written-elsewhere", 9));
    Settle();
    EXPECT_FALSE(IndicatorShown(scene)) << "an out-of-date answer does not update the indicator";
    Server.Take(Message::KelvRetrieveAsync).Fail(ErrorTypes::CouldNotConnect);
    Settle();
    EXPECT_EQ(continued, 0);
    EXPECT_FALSE(IndicatorShown(scene));

    KelvRevisionTracker::RevTokenFromServer("ours");
    std::optional<bool> shownDuringContinuation;
    scene.CheckRevision([&](const std::optional<std::string>&) { shownDuringContinuation = IndicatorShown(scene); },
                        nullptr, false);
    Server.Take(Message::KelvGetRevisionsAsync).Answer(Revisions("ours", 9));
    Settle();
    EXPECT_EQ(shownDuringContinuation, std::optional(false)) << "the continuation runs before the indicator updates";
    EXPECT_TRUE(IndicatorShown(scene));
}

// Shown, the battle is asked after once a minute; offline the level plays on with the indicator as it was, and
// nothing tells the player each minute that the server could not be reached.
TEST_F(ARevisionCheck, AsksAfterTheBattleOnceAMinuteAndOfflineKeepsTheIndicatorQuietly) {
    KelvSessionScene& scene = Open();
    KelvRevisionTracker::RevTokenFromServer("ours");
    scene.CheckRevision({}, nullptr, false);
    Server.Take(Message::KelvGetRevisionsAsync).Answer(Revisions("ours", 9));
    Settle();
    ASSERT_TRUE(IndicatorShown(scene));
    const auto battleChecks = [&] { return std::ranges::count(Server.Pending(), Message::KelvBattleCheckAsync.Type); };
    Advance(50000);
    EXPECT_EQ(battleChecks(), 0) << "not within the minute";
    Advance(11000);
    ASSERT_EQ(battleChecks(), 1);
    Server.Take(Message::KelvBattleCheckAsync).Fail(ErrorTypes::CouldNotConnect);
    Settle();
    EXPECT_THAT(Ui.Texts(), testing::Not(testing::Contains("Could not connect")));
    EXPECT_TRUE(IndicatorShown(scene));
    Advance(61000);
    ASSERT_EQ(battleChecks(), 1) << "asked again a minute later";
    Server.Take(Message::KelvBattleCheckAsync).Answer(std::optional<int>());
    Settle();
    EXPECT_FALSE(IndicatorShown(scene)) << "the battle is over";
}

// Signed out, the device holds the only copy: nothing is asked of the server and no continuation runs, neither the
// one for a current save nor the one for a failure.
TEST_F(ARevisionCheck, AsksNothingAndGoesOnWithNothingForASignedOutPlayer) {
    KelvSessionScene& scene = Open();
    SignIn::DoSignOut();
    Settle();
    ASSERT_FALSE(SignIn::IsSignedIn());
    const std::vector<MessageType> before = Server.Pending();

    int upToDate = 0;
    int failed = 0;
    scene.CheckRevision([&](const std::optional<std::string>&) { ++upToDate; }, [&] { ++failed; }, true);
    Settle();
    EXPECT_EQ(upToDate, 0);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(Server.Pending(), before) << "no revision request";
    EXPECT_FALSE(scene.CheckingRevision()) << "a later check is not refused as one already under way";
}

// Answered while the level's opening check was still on its way, the multi-device warning named this device at once;
// the copy that the check then brought from the server named the other device again, and the warning came back at
// the next level opened.
TEST_F(ARevisionCheck, NamesThisDeviceOnceTheCopyThatTheCheckOnItsWayBringsHasCome) {
    KelvSessionScene& scene = Open();
    const auto& warn = KelvSessionScene::DialogHooks().MultiDeviceCheck;
    ASSERT_TRUE(warn);
    KelvPlayerVM::Current().LastDeviceToken = "other-device";
    scene.CheckRevision({}, nullptr, false);
    warn(scene);
    ASSERT_TRUE(AlertText());
    Click("I've closed it elsewhere");
    EXPECT_EQ(std::ranges::count(Server.Pending(), Message::KelvGetRevisionsAsync.Type), 1) << "one check";

    // The other device uploaded its save as it closed.
    Server.Take(Message::KelvGetRevisionsAsync).Answer(Revisions("closed-elsewhere", std::nullopt));
    Settle();
    auto theirs = KelvPlayer::Create(PlayerIDType(5));
    theirs->LastDeviceToken = "other-device";
    KelvRetrieveReturn copy{.RevToken = "closed-elsewhere", .ServerTime = TimeZk::UtcNow()};
    copy.KelvPlayerCompressed = CompressionUtility::CompressString(KelvPlayerSerialization::Serialize(*theirs));
    copy.SessionsCompressed.emplace(
        scene.Session->ID, CompressionUtility::CompressString(KelvSessionSerialization::Serialize(*scene.Session)));
    Server.Take(Message::KelvRetrieveAsync).Answer(copy);
    Settle();
    EXPECT_TRUE(KelvRevisionTracker::KnownRevToken(std::optional<std::string>("closed-elsewhere")));
    EXPECT_EQ(KelvPlayerVM::Current().LastDeviceToken, Utility::DeviceToken());

    // The next level opened does not warn again.
    warn(Shown<KelvSessionScene>());
    EXPECT_EQ(AlertText(), std::nullopt);
}

/// The same player at the desktop's size and the phone's.
struct ARevisionCheckAtEachSize : ARevisionCheck, testing::WithParamInterface<engine::ScreenInfo> {
    ARevisionCheckAtEachSize() {
        Ui.Resize(GetParam());
        Settle();
    }
};

// Warned of another device, the player closes the level there and says so here: the copy that the other device left,
// which went on to take a mine, is brought, and the tab bar shows the tabs of what it owns at once, where it kept
// the old copy's until the level was left.
TEST_P(ARevisionCheckAtEachSize, ClosedElsewhereBringsTheOtherDevicesCopyWithTheTabsOfWhatItOwns) {
    KelvSessionScene& scene = Open();
    ASSERT_FALSE(scene.Tabs->MinesBar->IsActiveSelf());
    KelvPlayerVM::Current().LastDeviceToken = "other-device";
    KelvSessionScene::DialogHooks().MultiDeviceCheck(scene);
    ASSERT_TRUE(AlertText());
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    Click("I've closed it elsewhere");
    Server.Take(Message::KelvGetRevisionsAsync).Answer(Revisions("closed-elsewhere", std::nullopt));
    Settle();

    std::shared_ptr<KelvSession> theirs =
        KelvSessionSerialization::Deserialize(KelvSessionSerialization::Serialize(*scene.Session), std::nullopt, false);
    theirs->ID = scene.Session->ID;
    theirs->PostDeserialize(scene.Session->LevelPtr(), scene.Session->MapPtr(), KelvPlayerVM::Current());
    test::TakeAllBut(*theirs, 1);
    KelvRetrieveReturn copy{.RevToken = "closed-elsewhere", .ServerTime = TimeZk::UtcNow()};
    copy.KelvPlayerCompressed =
        CompressionUtility::CompressString(KelvPlayerSerialization::Serialize(KelvPlayerVM::Current()));
    copy.SessionsCompressed.emplace(theirs->ID,
                                    CompressionUtility::CompressString(KelvSessionSerialization::Serialize(*theirs)));
    Server.Take(Message::KelvRetrieveAsync).Answer(copy);
    Settle();

    KelvSessionScene& shown = Shown<KelvSessionScene>();
    EXPECT_EQ(shown.SessionPlayer->TerritoriesOwned().size(), theirs->SP().TerritoriesOwned().size());
    ASSERT_TRUE(shown.Tabs->MinesBar->IsActiveInHierarchy()) << "the tab of the mine that the copy owns";
    EXPECT_TRUE(shown.Tabs->ResourcesOreBar->IsActiveInHierarchy());
    Click(shown.Tabs->MinesBtn);
    Advance(500);
    EXPECT_TRUE(shown.Tabs->IsOpen());
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    test::SaveAsShown(*this, "idle-closed-elsewhere-mines");
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, ARevisionCheckAtEachSize,
                         testing::Values(test::kDesktopScreen, test::kPhoneScreen), test::ScreenSizeName());

// Until the server has taken a gift's acknowledgement every reply carries the gift, and the revision check and an
// upload may both bring it at once: it is received once. An acknowledgement that does not get through leaves the gift
// for the next reply that carries it.
TEST_F(ARevisionCheck, ReceivesAGiftThatTwoRepliesCarryOnceAndOneNotTakenLater) {
    KelvSessionScene& scene = Open();
    KelvRevisionTracker::RevTokenFromServer("ours");
    const KelvPlayer& player = KelvPlayerVM::Current();
    const double ap = player.AvailableAP;
    const auto acknowledgements = [&] {
        return std::ranges::count(Server.Pending(), Message::KelvAcknowledgeGiftAsync.Type);
    };

    const KelvGift present{.AP = 5, .GiftID = 41, .Message = "A present"};
    scene.CheckRevision({}, nullptr, false);
    std::optional<KelvGetRevisionsReturn> withGift = Revisions("ours", std::nullopt);
    withGift->GiftsOpt = std::vector{present};
    Server.Take(Message::KelvGetRevisionsAsync).Answer(withGift);
    Settle();
    ASSERT_EQ(acknowledgements(), 1);
    // An upload's reply that was on its way meanwhile.
    scene.GiftHandler()({present});
    Settle();
    EXPECT_EQ(acknowledgements(), 1) << "the gift is not acknowledged twice";
    Server.Take(Message::KelvAcknowledgeGiftAsync).Answer();
    Settle();
    EXPECT_DOUBLE_EQ(player.AvailableAP, ap + 5);
    Click(Shown<KelvGiftAppliedDialog>().OkayBtn);
    EXPECT_EQ(Showing<KelvGiftAppliedDialog>(), nullptr) << "one window for the one gift";
    scene.GiftHandler()({present});
    Settle();
    EXPECT_EQ(acknowledgements(), 0) << "a gift received is not received again";

    const KelvGift later{.AP = 2, .GiftID = 42, .Message = "Another"};
    scene.GiftHandler()({later});
    Settle();
    Server.Take(Message::KelvAcknowledgeGiftAsync).Fail(ErrorTypes::CouldNotConnect);
    Settle();
    EXPECT_DOUBLE_EQ(player.AvailableAP, ap + 5) << "nothing is given before the server took the acknowledgement";
    scene.GiftHandler()({later});
    Settle();
    Server.Take(Message::KelvAcknowledgeGiftAsync).Answer();
    Settle();
    EXPECT_DOUBLE_EQ(player.AvailableAP, ap + 7);
}

}  // namespace
}  // namespace quorvel
