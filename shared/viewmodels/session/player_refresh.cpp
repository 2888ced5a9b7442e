#include "shared/viewmodels/session/player_refresh.hpp"

#include <fmt/format.h>

#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/messaging/client_platform.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel {
namespace {

constexpr const char* kDeviceFlagKey = "DE2";
constexpr int kClearDeviceFlag = -1;
constexpr int kDeviceFlagReportVersion = 2;

struct DeviceFlag {
    int Flag = 0;
    PlayerIDType From;
};

/// "5,77" is flag 5 from player 77. A text of any other shape is deleted.
std::optional<DeviceFlag> ReadDeviceFlag(ILocalStorageBucket& bucket) {
    const std::optional<std::string> stored = bucket.Get<std::string>(kDeviceFlagKey);
    if (!stored) {
        return std::nullopt;
    }
    const std::vector<std::string> parts = Split(*stored, ",");
    if (parts.size() < 2) {
        bucket.DeleteValue(kDeviceFlagKey);
        return std::nullopt;
    }
    return DeviceFlag{SharedUtility::ParseOrZero(parts[0]), PlayerIDType(SharedUtility::ParseOrZero(parts[1]))};
}

void WriteDeviceFlag(ILocalStorageBucket& bucket, DeviceFlag flag) {
    bucket.SetValue(kDeviceFlagKey, fmt::format("{},{}", flag.Flag, flag.From));
}

}  // namespace

namespace {

void RefreshThePlayer(StackRef stackOpt, bool mayGiveUp, std::function<void(const SignInReturn&)> cont,
                      std::optional<PlayerIDType> signedInFromSilentAccount) {
    Assert::Fatal(SignIn::IsSignedIn(), "Not signed in");
    const auto received = [=, roundTrip = Stopwatch()](Reply<std::optional<SignInReturn>> reply) {
        if (mayGiveUp && reply.Error &&
            (reply.Is(ErrorTypes::CouldNotConnect) || reply.Error->IsResultOfHeavyServerLoad())) {
            return;
        }
        reply.ThrowIfError();
        if (!reply.Value || !reply.Value->PlayerInstance) {
            throw ServerException(ErrorTypes::AuthFailed);
        }
        ServerTimeVM::GotServerTime(reply.Value->ServerTime, roundTrip);
        ConfigurationVM::Settings().PlayerRef = std::make_shared<Player>(*reply.Value->PlayerInstance);
        cont(*reply.Value);
    };
    Message::SignInAsync(
        SignIn::AuthOpt(), /*throwOnSuspended*/ false, /*getBlackList*/ false, /*getToast*/ false,
        ZkUtility::ClientPlatform(), signedInFromSilentAccount,
        WaitDialogVM::During(stackOpt, "Refreshing...", "SignInRefreshPlayer", SignIn::WhileSamePlayer(received)));
}

}  // namespace

void SignIn::RefreshPlayer(StackRef stackOpt, std::function<void(const SignInReturn&)> cont,
                           std::optional<PlayerIDType> signedInFromSilentAccount) {
    RefreshThePlayer(stackOpt, static_cast<bool>(stackOpt), std::move(cont), signedInFromSilentAccount);
}

void SignIn::RefreshPlayerQuietly(std::function<void(const SignInReturn&)> cont) {
    RefreshThePlayer({}, /*mayGiveUp*/ true, std::move(cont), std::nullopt);
}

void DEVM::CheckDEStartup(Action accountChanged) {
    if (!SignIn::IsSignedIn()) {
        return;
    }
    const Player& player = SignIn::CurrentPlayer();
    const LocalStorageVM::Bucket bucket = LocalStorageVM::SharedBucket();
    const std::optional<DeviceFlag> known = ReadDeviceFlag(*bucket);
    if (!known) {
        if (player.DeFlag >= 1) {
            WriteDeviceFlag(*bucket, {player.DeFlag, player.ID});
        }
    } else if (player.DeFlag == kClearDeviceFlag) {
        bucket->DeleteValue(kDeviceFlagKey);
    } else if (player.DeFlag > known->Flag) {
        WriteDeviceFlag(*bucket, {player.DeFlag, known->From});
    } else if (player.DeFlag < known->Flag) {
        Message::SetDEAsync(SignIn::AuthOpt(), known->Flag, known->From, kDeviceFlagReportVersion,
                            [accountChanged](Reply<>) { accountChanged(); });
    }
}

}  // namespace quorvel
