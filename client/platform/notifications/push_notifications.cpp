/*
 * Keeps the device's push token and, under a key made from it, the signed-in player's entry for
 * this device. Init loads the saved token and then listens to the provider, whose later tokens
 * replace it and whose messages go straight to OnMessageReceived. Enabling asks the server first,
 * and Registered changes the player's local table only once a reply without an error has come.
 * MinuteUpdate starts the same request when the player has no entry for the device yet.
 */
#include "client/platform/notifications/push_notifications.hpp"

#include <fmt/format.h>

#include "client/platform/account/sign_in_persistence.hpp"
#include "client/platform/application/app_state.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/notifications/push_routing.hpp"
#include "engine/services/device.hpp"
#include "engine/services/notifications.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/notification_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::PushNotifications {
namespace {

constexpr std::string_view kArea = "PushNotifications";
constexpr const char* kTokenKey = "FirebaseToken";

struct State {
    std::shared_ptr<IPushProvider> Provider;
    std::optional<std::string> DeviceToken;
};

// Tells just whether there is a token, so that the log lines built from it, DebugString's among
// them, do not hold the token itself.
std::string_view TokenForLog() {
    return HasDeviceToken() ? "(present)" : "null";
}

void OnTokenReceived(const std::string& token) {
    Logging::Log(kArea, "Received Registration Token");
    RunState<State>().DeviceToken = token;
    // Saved so that the next Init has a token before the provider reports one.
    LocalStorageVM::SharedBucket()->SetValue(kTokenKey, token);
}

/// This device's entry in the signed-in player's table.
std::optional<PlayerPushNotificationDevice> CurrentDevice() {
    // An empty result can mean no token, nobody signed in or no entry in the table. Callers that
    // must tell these apart test the first two themselves, as MinuteUpdate does.
    if (!HasDeviceToken() || !SignIn::IsSignedIn()) {
        return std::nullopt;
    }
    const auto devices = SignIn::CurrentPlayer().PushNotificationDevices();
    const auto entry = devices.find(PushNotificationDeviceString());
    return entry == devices.end() ? std::nullopt : std::optional(entry->second);
}

void Registered(PlayerIDType player, const std::string& deviceString, const Reply<>& reply) {
    if (reply.Error) {
        Logging::LogError("PushNotificationUpdate", SharedUtility::FormatException(*reply.Error));
        return;
    }
    // Another player may have signed in, or nobody be signed in, by the time the reply comes.
    // Without this test the device would be entered in the wrong player's table.
    if (SignIn::PlayerIDOrNull() != player) {
        Logging::Log(kArea, "Signed out during enablePushNotifications, ignoring");
        return;
    }
    // The table is copied, changed and set back as a whole.
    auto devices = SignIn::CurrentPlayer().PushNotificationDevices();
    // An entry that is already there is left as it is by try_emplace, so the next line is what
    // turns a disabled one on again.
    devices.try_emplace(deviceString, PlayerPushNotificationDevice::Create(DeviceName(), App().Profile.IsKelv));
    devices.at(deviceString).Disabled = false;
    SignIn::CurrentPlayer().SetPushNotificationDevices(devices);
    SignInPersistence::UpdateIfSaved();
    Logging::Log(kArea, "Push notification update complete {}", DebugString());
}

}  // namespace

// The functions start out empty, and calling an empty std::function throws, so whoever uses one
// tests it first, as the routing does.
Hooks& Installed() {
    return RunState<Hooks>();
}

void Init(std::shared_ptr<IPushProvider> providerOpt) {
    State& state = RunState<State>();
    state.Provider = std::move(providerOpt);
    if (state.Provider) {
        // Loaded before Listen, so that a token reported from within Listen is not overwritten by
        // the older saved one.
        state.DeviceToken = LocalStorageVM::SharedBucket()->Get<std::string>(kTokenKey);
        Logging::Log(kArea, "Initing.  startupToken={}", TokenForLog());
        state.Provider->Listen(OnTokenReceived, OnMessageReceived);
    }
}

bool HasDeviceToken() {
    return !RunState<State>().DeviceToken.value_or("").empty();
}

// A token "abc" gives "Firebase|abc". Without a token only the prefix is left, which names no
// device, so test HasDeviceToken first.
std::string PushNotificationDeviceString() {
    return "Firebase|" + RunState<State>().DeviceToken.value_or("");
}

std::string DeviceName() {
    const std::string name = engine::Device::Name();
    // A name "Desk" with the model "X1" gives "Desk X1"; an empty or unknown name gives "X1"
    // alone.
    return name.empty() || name == "<unknown>" ? engine::Device::Model() : name + " " + engine::Device::Model();
}

std::string DebugString() {
    const Player* player = SignIn::CurrentPlayerOpt();
    return fmt::format("DeviceToken={} deviceName={} pushStr={}", TokenForLog(), DeviceName(),
                       player ? fmt::format("({} devices)", player->PushNotificationDevices().size()) : "NotSignedIn");
}

bool CurrentDeviceEnabled() {
    Assert::Fatal(HasDeviceToken(), "No token");
    const auto device = CurrentDevice();
    return device && !device->Disabled;
}

// Unlike CurrentDeviceEnabled this may be asked without a token. A device with no entry is neither
// enabled nor explicitly disabled, so both answer false for it.
bool CurrentDeviceExplicitlyDisabled() {
    const auto device = CurrentDevice();
    return device && device->Disabled;
}

// Needs a token, which CurrentDeviceEnabled asserts, and a signed-in player, whose ID goes along
// with the request.
void EnablePushNotifications(StackRef stackOpt) {
    if (CurrentDeviceEnabled()) {
        return;
    }
    Logging::Log(kArea, "Enabling push notifications {}", DebugString());
    // Taken once and used for both the request and the reply, because a new token may arrive in
    // between; the entry that Registered changes is then still the one the server was told of.
    const std::string deviceString = PushNotificationDeviceString();
    Message::ChangePushNotificationsAsync(
        SignIn::AuthOpt(), deviceString, DeviceName(), App().Profile.IsKelv,
        WaitDialogVM::During(stackOpt, "Enabling push notifications...", "ChangePushNotifications",
                             std::bind_front(Registered, SignIn::CurrentPlayer().ID, deviceString)));
}

void RemoveDeviceOfCurrentPlayer() {
    // The token is tested first because CurrentDeviceEnabled asserts it. A signed-out player or a
    // disabled device ends here too, with nothing sent.
    if (!HasDeviceToken() || !CurrentDeviceEnabled()) {
        return;
    }
    Logging::Log(kArea, "Starting to remove push device string");
    Message::RemovePushNotificationDeviceAsync(
        SignIn::AuthOpt(), PushNotificationDeviceString(), /*disable*/ false, [](const Reply<>& reply) {
            Logging::Log(kArea, "Finished removing device string err={}", reply.Error ? reply.Error->what() : "");
        });
}

void MinuteUpdate() {
    // With a token and a signed-in player already established, an empty CurrentDevice can only
    // mean that the table has no entry. A disabled entry does count as one, so a player who turned
    // notifications off is not registered again. After a failed request there is still no entry,
    // and the next call tries again.
    if (ConfigurationVM::HasServer() && HasDeviceToken() && SignIn::IsSignedIn() && !CurrentDevice()) {
        EnablePushNotifications({});
    }
}

void ClearAllNotifications() {
    engine::DesktopNotifications::CloseAll();
}

}  // namespace quorvel::PushNotifications
