#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/event.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

struct PushMessage {
    struct Notification {
        std::string Title;
        std::string Body;
    };

    std::string MessageId;
    std::string From;
    std::optional<Notification> NotificationOpt;  ///< What the system showed for it.
    bool NotificationOpened = false;              ///< The player tapped that.
    Dictionary<std::string, std::string> Data;
};

/// What the game expects of a push-messaging service. It calls back on the main thread.
class IPushProvider {
public:
    virtual ~IPushProvider() = default;

    virtual void Listen(std::function<void(const std::string& token)> tokenReceived,
                        std::function<void(const PushMessage&)> messageReceived) = 0;
};

/// Registers this device with the game server, and takes each pushed notification to the right screen. Without a
/// provider, which is how the game ships, there is never a token.
namespace PushNotifications {

/// The screens' share. Whatever is not filled counts as not open.
struct Hooks {
    /// Refreshes the screens that show it, and tells whether there were any.
    std::function<bool(GameIDType)> RefreshOpenGame;
    std::function<bool(int tournamentID)> RefreshOpenTournament;
    std::function<bool(DiscussionIDType)> RefreshOpenDiscussion;

    /// A quick-match waiting screen looks at the game, and calls `notOurs` unless it takes it.
    using QuickmatchCheck = std::function<void(GameIDType, Action notOurs)>;
    std::function<std::vector<QuickmatchCheck>()> QuickmatchWaitingScenes;

    engine::Event<int /*tournamentID*/, const std::string& /*name*/, DateTime /*start*/> ShowTournamentBanner;

    /// What the address means inside the game; nothing for an outside one.
    std::function<std::vector<Action>(const std::string& url)> ParseUrl;
};

Hooks& Installed();

void Init(std::shared_ptr<IPushProvider> providerOpt = nullptr);

bool HasDeviceToken();
/// Names this device in the player's table. It holds the token: never log it.
std::string PushNotificationDeviceString();
std::string DeviceName();
std::string DebugString();

/// There must be a token.
bool CurrentDeviceEnabled();
bool CurrentDeviceExplicitlyDisabled();

/// Behind a wait dialog, if a stack is given.
void EnablePushNotifications(StackRef stackOpt);

/// Tells the server, without waiting, to stop notifying this device for the player who is signing out.
void RemoveDeviceOfCurrentPlayer();

void MinuteUpdate();

/// Takes back the notifications that the system is showing.
void ClearAllNotifications();

}  // namespace PushNotifications
}  // namespace quorvel
