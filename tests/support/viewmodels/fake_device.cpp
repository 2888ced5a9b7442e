#include "tests/support/viewmodels/fake_device.hpp"

#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/viewmodels/messaging/message_extras_vm.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel::test {

Player& FakeDevice::SignInAs(int playerID, const std::string& name) {
    SignIn::DoSignIn(Player::Create(PlayerIDType(playerID), std::nullopt, name),
                     EncodedAuth("ada@example.com", "s3cret"));
    ConfigurationVM::Settings().Email = "ada@example.com";
    return SignIn::CurrentPlayer();
}

void FakeDevice::InstallDevice() {
    LoggingVM::Init(
        [this](std::string_view area, std::string_view line) { Log += fmt::format("{}: {}\n", area, line); });
    // Loopback with nothing listening: a download that a screen starts for real fails at once, without a name to
    // look up, and so cannot still be running when the test ends.
    ConfigurationVM::Init({.HttpRoot = "https://127.0.0.1:9/",
                           .DynamicCDNHttpRoot = "https://127.0.0.1:9/s3/",
                           .StaticCDNHttpRoot = "https://127.0.0.1:9/"});
    AudioVM::Init([this](AudioVM::Sound sound) { Sounds.push_back(sound); });
    AnalyticsVM::Init([this](const std::string& url) { Tracked.push_back(url); });
    Storage.Install();
    InstallFiles();
    MessageExtrasVM::Init();
    ServerTimeVM::Init();
}

void FakeDevice::InstallFiles() {
    HttpVM::Init({
        .Get =
            [this](StackRef, const std::string& url, auto done, auto failed) {
                Downloads.push_back({url, done, failed});
            },
        .GetString =
            [this](StackRef, const std::string& url, auto done, auto failed) {
                Downloads.push_back({url, [done](const Bytes& bytes) { done(std::string(AsText(bytes))); }, failed});
            },
    });
    ResourcesVM::Init({
        .TryGetBinary =
            [this](StackRef, const std::string& path, const ResourcesVM::Continuation& cont) {
                cont(Resources.contains(path) ? std::optional(Resources.at(path)) : std::nullopt);
            },
        .MapAndVisionsInResources =
            [this] {
                std::vector<MapIDType> ids;
                for (const auto& [path, content] : Resources) {
                    if (path.ends_with(".map")) {
                        ids.emplace_back(
                            SharedUtility::ParseInt(SharedUtility::SplitOnChar(Split(path, "/").back(), '.')[0]));
                    }
                }
                return ids;
            },
    });
}

}  // namespace quorvel::test
