#include "client/idle/notifications/local_notification_scheduler.hpp"

#include <algorithm>
#include <optional>

#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/platform/notifications/push_notifications.hpp"
#include "client/platform/notifications/push_notifications_local.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/assets/mortar.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"

namespace quorvel::LocalNotificationScheduler {
namespace {

using Channel = LocalPushNotificationChannel;

DateTime AsLocal(const ServerTime& time) {
    return time.Date().ToLocalTime();
}

void Schedule(Channel channel, DateTime at, const char* header, const char* body) {
    PushNotificationsLocal::ScheduleNotification(channel, at, header, body);
}

/// The earliest of the times that the artifacts give, if any gives one.
template <typename Pick>
std::optional<DateTime> Earliest(const std::vector<std::shared_ptr<KelvArtifact>>& artifacts, Pick pick) {
    std::optional<DateTime> earliest;
    for (const auto& artifact : artifacts) {
        if (!artifact) {
            continue;
        }
        if (const std::optional<ServerTime>& time = pick(*artifact)) {
            const DateTime at = AsLocal(*time);
            if (!earliest || at < *earliest) {
                earliest = at;
            }
        }
    }
    return earliest;
}

std::optional<DateTime> EarlierOf(std::optional<DateTime> a, std::optional<DateTime> b) {
    if (!a) {
        return b;
    }
    if (!b) {
        return a;
    }
    return std::min(*a, *b);
}

}  // namespace

void Refresh() {
    if (!KelvPlayerVM::Exists()) {
        return;
    }
    PushNotificationsLocal::CancelNotifications();
    if (PushNotifications::CurrentDeviceExplicitlyDisabled()) {
        return;
    }
    const KelvPlayer& player = KelvPlayerVM::Current();
    const DateTime now = TimeZk::Now();

    const std::vector<std::shared_ptr<KelvSession>> sessions = KelvLocalStoragePersistence::AllInMemory();
    if (!sessions.empty()) {
        std::optional<DateTime> latest;
        for (const auto& session : sessions) {
            const DateTime at = AsLocal(session->LastTick);
            latest = latest ? std::max(*latest, at) : at;
        }
        Schedule(Channel::IdleTimeMaxed, *latest + player.MaxIdleTime(), "Idle time limit reached",
                 "Open Quorvel Idle to keep your empire advancing!");
        for (const auto& session : sessions) {
            const auto human = session->Players.find(KelvSession::LocalPlayerID);
            if (human == session->Players.end()) {
                continue;
            }
            for (const auto& [location, asset] : human->second->AssetsOwned) {
                const auto* mortar = dynamic_cast<const KelvAssetMortar*>(asset.get());
                if (mortar != nullptr && mortar->IsLoading()) {
                    Schedule(Channel::MortarLoaded, now + TimeSpan::FromSeconds(mortar->TicksRemainingToLoad),
                             "Mortar Loaded!", "Your mortar is ready to fire");
                }
            }
        }
    }

    if (player.ActiveDigSiteOpt) {
        const DateTime completes = AsLocal(player.ActiveDigSiteOpt->DigCompleteAt);
        if (completes - now > TimeSpan::FromSeconds(30)) {
            Schedule(Channel::ArtifactDigComplete, completes, "Artifact dig complete!",
                     "Open Quorvel Idle to see what you got!");
        }
    }

    const auto upgradeEnd = [](const KelvArtifact& artifact) -> const std::optional<ServerTime>& {
        return artifact.UpgradeFinishedOpt;
    };
    if (const std::optional<DateTime> upgraded = EarlierOf(Earliest(player.UnequippedArtifacts, upgradeEnd),
                                                           Earliest(player.EquippedArtifacts, upgradeEnd))) {
        Schedule(Channel::ArtifactUpgradeComplete, *upgraded, "Artifact upgrade complete",
                 "Open Quorvel Idle to see your newly upgraded artifact");
    }

    const auto cooldownEnd = [](const KelvArtifact& artifact) -> const std::optional<ServerTime>& {
        return artifact.CooldownFinishedOpt;
    };
    if (const std::optional<DateTime> cooled = Earliest(player.EquippedArtifacts, cooldownEnd)) {
        Schedule(Channel::ArtifactCooledDown, *cooled, "Artifact ready to use",
                 "Open Quorvel Idle to use your artifact!");
    }
}

}  // namespace quorvel::LocalNotificationScheduler
