/*
 * Schedules the Idle mode's reminders through a provider that can be replaced.
 * ScheduleNotification and CancelNotifications both reach it through CheckInit, which registers
 * the channels on first use. The default provider waits with timers inside the running game and
 * shows each reminder when it is due. The provider and the flag for its registration live together
 * in State, so a new provider starts unregistered.
 */
#include "client/platform/notifications/push_notifications_local.hpp"

#include "client/platform/logging/logging.hpp"
#include "engine/services/notifications.hpp"
#include "shared/foundation/core/lifetime.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel::PushNotificationsLocal {
namespace {

constexpr std::string_view kArea = "PushNotificationsLocal";

struct ChannelTexts {
    std::string_view ID;
    // An entry that gives only its ID, like the one for ArtifactCooledDown, uses it as name and
    // description too. This works because ID is declared, and so initialized, first.
    std::string_view Name = ID;
    std::string_view Description = ID;
};

/// In the order of the enumeration.
constexpr std::array<ChannelTexts, 5> kChannels = {{
    {"IdleTimeMaxed", "Idle time maxed",
     "Quorvel Idle level is no longer accumulating more idle time until you open it"},
    {"ArtifactDigComplete", "Artifact dig complete",
     "Quorvel Idle artifact has completed digging and you need to claim it"},
    {"ArtifactUpgradeComplete", "Artifact upgrade complete", "Quorvel Idle artifact has completed upgrading"},
    {"MortarLoaded", "Mortar ready to fire", "Quorvel Idle mortar is ready to fire"},
    {"ArtifactCooledDown"},
}};

// The enumeration's value is the index, so a new channel needs its entry at the same position. A
// value beyond the table makes at() throw.
const ChannelTexts& TextsOf(LocalPushNotificationChannel channel) {
    return kChannels.at(static_cast<std::size_t>(channel));
}

/// The desktop's service only shows notifications, so the game does the waiting.
class DesktopProvider final : public ILocalNotificationProvider {
public:
    /// The desktop has no channels.
    void RegisterChannel(std::string_view, std::string_view, std::string_view) override {}

    // The first number is 1. A notification that is already due is shown before this returns.
    int Schedule(const LocalNotification& notification) override {
        ShowWhenDue(notification, ++_count);
        return _count;
    }

    // Each waiting callback is bound to this one lifetime, so resetting it calls them all off. The
    // count goes on, so later notifications get fresh numbers.
    void CancelAllScheduled() override { _scheduled.Reset(); }

private:
    /// It looks at the clock every minute, because timers stand still while the machine sleeps.
    /// The game is running when it fires, and on the desktop it is shown all the same.
    void ShowWhenDue(const LocalNotification& notification, int id) {
        // Both times are taken in UTC, so a change to or from summer time before the moment comes
        // does not shift the wait by an hour.
        const TimeSpan left = notification.FireTime.ToUniversalTime() - TimeZk::UtcNow();
        if (left <= TimeSpan::Zero) {
            Logging::Log(kArea, "Received notification: ID={} title={} text={} channel={}", id, notification.Title,
                         notification.Text, notification.ChannelID);
            engine::DesktopNotifications::Show(notification.Title, notification.Text);
            return;
        }
        // With 90 seconds left it waits 60, looks again, waits the remaining 30 and then shows.
        // Rounding up keeps a rest of 0.4 milliseconds from becoming a wait of 0.
        TimerVM::Delay("LocalNotification-DontPauseTests",
                       SharedUtility::Ceiling(std::min(left, TimeSpan::FromMinutes(1)).TotalMilliseconds()),
                       _scheduled.Bind([this, notification, id] { ShowWhenDue(notification, id); }));
    }

    int _count = 0;
    Lifetime _scheduled;
};

struct State {
    std::shared_ptr<ILocalNotificationProvider> Provider = std::make_shared<DesktopProvider>();
    bool Inited = false;
};

ILocalNotificationProvider& CheckInit() {
    State& state = RunState<State>();
    // The exchange returns the old flag while setting it, so only the first call after a provider
    // is set registers the channels.
    if (!std::exchange(state.Inited, true)) {
        for (const ChannelTexts& channel : kChannels) {
            state.Provider->RegisterChannel(channel.ID, channel.Name, channel.Description);
        }
        Logging::Log(kArea, "Registered channels");
    }
    return *state.Provider;
}

}  // namespace

void SetProvider(std::shared_ptr<ILocalNotificationProvider> provider) {
    // Replaces the whole state, which also clears Inited, so the new provider gets the channels on
    // its first use. It must not be null, since CheckInit dereferences it untested.
    RunState<State>() = {std::move(provider)};
}

std::string_view ChannelName(LocalPushNotificationChannel channel) {
    return TextsOf(channel).Name;
}

std::string_view ChannelDescription(LocalPushNotificationChannel channel) {
    return TextsOf(channel).Description;
}

void ScheduleNotification(LocalPushNotificationChannel channel, DateTime scheduleFor, const std::string& header,
                          const std::string& body) {
    // Comes before the test of the time, so the channels are registered even when the reminder
    // itself is skipped.
    ILocalNotificationProvider& provider = CheckInit();
    // A moment exactly equal to now is not skipped; the desktop provider finds no time left and
    // shows it at once.
    if (scheduleFor < TimeZk::Now()) {
        Logging::Log(kArea, "Skipping notification becuase it's in the past");
        return;
    }
    // A reminder that cannot be scheduled is only logged, so the caller's own work goes on.
    // Registering the channels stands outside this and can still throw to the caller.
    try {
        const std::string channelID(TextsOf(channel).ID);
        const int id = provider.Schedule({channelID, header, body, scheduleFor});
        Logging::Log(kArea, "Scheduled notification channel={} id={} scheduleFor={}", channelID, id,
                     ToString(scheduleFor));
    } catch (const std::exception& error) {
        Logging::Log(kArea, "Eating ScheduleNotification {}", SharedUtility::ExceptionText(error));
    }
}

void CancelNotifications() {
    CheckInit().CancelAllScheduled();
    Logging::Log(kArea, "Cancelled all scheduled notifications");
}

}  // namespace quorvel::PushNotificationsLocal
