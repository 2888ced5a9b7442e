/*
 * Checks which reminders LocalNotificationScheduler::Refresh leaves on the device for a given
 * state of the Idle mode. The fixture puts a recording provider behind PushNotificationsLocal, and
 * each test sets up the player, and where needed stored sessions, before calling Refresh and
 * reading what the provider holds. Player and sessions live in static stores, which the fixture
 * resets before and after each test. Times are set on the server's clock and read back as seconds
 * from now.
 */
#include "client/idle/notifications/local_notification_scheduler.hpp"

#include <gmock/gmock.h>

#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/platform/notifications/push_notifications.hpp"
#include "client/platform/notifications/push_notifications_local.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/assets/mortar.hpp"
#include "shared/idle/player/kelv_dig.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "tests/support/idle/level_builder.hpp"
#include "tests/support/idle_store/stored_level.hpp"
#include "tests/support/model/builders.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

/// Keeps what is scheduled, as the device would.
struct RecordingProvider final : ILocalNotificationProvider {
    void RegisterChannel(std::string_view, std::string_view, std::string_view) override {}
    // The returned id is the position in the list, 1 for the first, and starts again at 1 once the
    // list has been cleared.
    int Schedule(const LocalNotification& notification) override {
        Scheduled.push_back(notification);
        return static_cast<int>(Scheduled.size());
    }
    // Clearing the list makes Scheduled hold what is still pending, not everything ever scheduled,
    // so a test can refresh twice and compare just the latest outcome.
    void CancelAllScheduled() override { Scheduled.clear(); }

    std::vector<LocalNotification> Scheduled;
};

// Drops both callbacks, so neither a token nor a message ever arrives through it.
struct SilentPush final : IPushProvider {
    void Listen(std::function<void(const std::string&)>, std::function<void(const PushMessage&)>) override {}
};

class IdleNotifications : public testing::Test, public FakeClient {
protected:
    // Device has its initializer at its declaration, so it already exists when the body hands it
    // over. The stores are emptied before signing in, so that nothing from an earlier test is
    // scheduled here.
    IdleNotifications() {
        PushNotificationsLocal::SetProvider(Device);
        KelvLocalStoragePersistence::Reset();
        KelvPlayerVM::Reset();
        SignInAs(1);
    }
    ~IdleNotifications() override {
        KelvLocalStoragePersistence::Reset();
        KelvPlayerVM::Reset();
    }

    static std::shared_ptr<KelvSession> StartLevel(int levelID, int slot) { return StartStoredLevel(levelID, slot); }

    // Assets are keyed by id, so a repeated id replaces the earlier mortar. One tick comes out as
    // one second of waiting: 100 ticks left are expected as "MortarLoaded 100".
    static void AddLoadingMortar(KelvSession& session, const std::string& id, double ticksLeft) {
        auto mortar = std::make_shared<KelvAssetMortar>();
        mortar->ID = id;
        mortar->TicksRemainingToLoad = ticksLeft;
        session.SP().AssetsOwned[id] = mortar;
    }

    static ServerTime In(TimeSpan span) { return ServerTimeVM::UtcNowST().Add(span); }

    /// Each scheduled reminder as its channel and how many seconds from now it fires.
    std::vector<std::string> Scheduled() const {
        // Rounding to whole seconds absorbs the moment between scheduling and reading: a dig set
        // for 600 seconds that now has 599.9 left still reads "ArtifactDigComplete 600".
        std::vector<std::string> out;
        for (const LocalNotification& n : Device->Scheduled) {
            const double seconds = (n.FireTime.ToUniversalTime() - TimeZk::UtcNow()).TotalSeconds();
            out.push_back(fmt::format("{} {:.0f}", n.ChannelID, seconds));
        }
        return out;
    }

    std::shared_ptr<RecordingProvider> Device = std::make_shared<RecordingProvider>();
};

// Without a player, Refresh must stop before it cancels anything; the reminder put there by hand
// would otherwise be gone.
TEST_F(IdleNotifications, NoPlayerLeavesWhatIsScheduled) {
    PushNotificationsLocal::ScheduleNotification(LocalPushNotificationChannel::MortarLoaded,
                                                 TimeZk::Now() + TimeSpan::FromMinutes(5), "a", "b");
    LocalNotificationScheduler::Refresh();
    EXPECT_EQ(Device->Scheduled.size(), 1u);
}

TEST_F(IdleNotifications, WithoutSessionsOnlyTheDigAndTheArtifactsAreScheduled) {
    KelvPlayerVM::Create();
    KelvPlayer& player = KelvPlayerVM::Current();
    player.ActiveDigSiteOpt = KelvPlayerActiveDigSite{.DigCompleteAt = In(TimeSpan::FromMinutes(10))};
    const auto artifact = [&](std::optional<int> upgradeMinutes, std::optional<int> cooldownMinutes) {
        auto made = KelvArtifact::Create(KelvArtifactID::Active_AdvanceTimeByMinutes, KelvArtifactRarity{});
        if (upgradeMinutes) {
            made->UpgradeFinishedOpt = In(TimeSpan::FromMinutes(*upgradeMinutes));
        }
        if (cooldownMinutes) {
            made->CooldownFinishedOpt = In(TimeSpan::FromMinutes(*cooldownMinutes));
        }
        return made;
    };
    // Of the upgrades the earliest counts wherever the artifact is; of the cool-downs only those equipped.
    player.UnequippedArtifacts = {artifact(50, 1), artifact(40, std::nullopt)};
    // The null entry is an empty slot among the equipped artifacts, which Refresh has to pass
    // over.
    player.EquippedArtifacts = {artifact(45, 30), nullptr, artifact(std::nullopt, 20)};
    LocalNotificationScheduler::Refresh();
    // Upgrades end in 50, 40 and 45 minutes, so 40 wins, giving 2400 seconds although that
    // artifact is unequipped. Cool-downs of 30 and 20 minutes are equipped, so 20 wins with 1200
    // seconds; the one of a single minute is ignored because its artifact is not equipped.
    EXPECT_THAT(Scheduled(), UnorderedElementsAre("ArtifactDigComplete 600", "ArtifactUpgradeComplete 2400",
                                                  "ArtifactCooledDown 1200"));
}

TEST_F(IdleNotifications, TheIdleLimitFollowsTheLatestSessionAndEachLoadingMortarGetsOne) {
    KelvPlayerVM::Create();
    const auto first = StartLevel(1, 0);
    const auto second = StartLevel(2, 1);
    first->LastTick = ServerTimeVM::UtcNowST().Subtract(TimeSpan::FromMinutes(30));
    second->LastTick = ServerTimeVM::UtcNowST().Subtract(TimeSpan::FromMinutes(10));
    AddLoadingMortar(*first, "m1", 100);
    AddLoadingMortar(*second, "m2", 200);
    AddLoadingMortar(*second, "loaded", 0);
    LocalNotificationScheduler::Refresh();
    // The second session ticked last, 10 minutes ago, so 600 seconds of the idle allowance are
    // used up. Counting from the first session would take off 1800 instead. The mortar with no
    // ticks left gets no reminder.
    const double limit = KelvPlayerVM::Current().MaxIdleTime().TotalSeconds() - 600;
    EXPECT_THAT(Scheduled(), UnorderedElementsAre(fmt::format("IdleTimeMaxed {:.0f}", limit), "MortarLoaded 100",
                                                  "MortarLoaded 200"));

    // Every refresh starts afresh: a mortar that has loaded is no longer announced.
    static_cast<KelvAssetMortar&>(*first->SP().AssetsOwned.at("m1")).TicksRemainingToLoad = 0;
    // The mortar was changed in place through the session that the test holds, and the scheduler
    // sees it without the session being stored again.
    LocalNotificationScheduler::Refresh();
    EXPECT_THAT(Scheduled(), UnorderedElementsAre(fmt::format("IdleTimeMaxed {:.0f}", limit), "MortarLoaded 200"));
}

TEST_F(IdleNotifications, ADigDueWithinHalfAMinuteIsNotAnnounced) {
    KelvPlayerVM::Create();
    KelvPlayer& player = KelvPlayerVM::Current();
    // The limit itself still counts as too soon: 30 seconds gives nothing and 31 gives a reminder.
    // The extra second also leaves room for the time that passes before Refresh looks at the
    // clock.
    for (const auto& [seconds, expected] : std::vector<std::pair<int, bool>>{{20, false}, {30, false}, {31, true}}) {
        player.ActiveDigSiteOpt = KelvPlayerActiveDigSite{.DigCompleteAt = In(TimeSpan::FromSeconds(seconds))};
        LocalNotificationScheduler::Refresh();
        EXPECT_EQ(Device->Scheduled.size(), expected ? 1u : 0u) << seconds;
    }
}

TEST_F(IdleNotifications, ADeviceThePlayerTurnedOffEndsWithNothingScheduled) {
    KelvPlayerVM::Create();
    KelvPlayerVM::Current().ActiveDigSiteOpt = KelvPlayerActiveDigSite{.DigCompleteAt = In(TimeSpan::FromHours(1))};
    // This first refresh proves that the dig is worth a reminder, so the empty list at the end can
    // come only from the device being turned off.
    LocalNotificationScheduler::Refresh();
    ASSERT_EQ(Device->Scheduled.size(), 1u);

    LocalStorageVM::SharedBucket()->SetValue("FirebaseToken", std::string("tok"));
    PushNotifications::Init(std::make_shared<SilentPush>());
    // The entry's key ends in the token stored above, which ties the disabled setting to this
    // device. With another token the entry would describe some other device.
    SignIn::CurrentPlayer().SetPushNotificationDevices({{"Firebase|tok", {.Disabled = true}}});
    LocalNotificationScheduler::Refresh();
    // Unlike the case without a player, the reminder already scheduled is withdrawn here, not just
    // left without a successor.
    EXPECT_THAT(Device->Scheduled, IsEmpty());
}

}  // namespace
}  // namespace quorvel::test
