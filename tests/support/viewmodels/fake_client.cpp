#include "tests/support/viewmodels/fake_client.hpp"

#include <algorithm>

#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/viewmodels/messaging/message_extras_vm.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel::test {

FakeClient::FakeClient() {
    InstallFacades();
}

FakeClient::~FakeClient() {
    _timers.clear();
    EndRun();
}

void FakeClient::Advance(int milliseconds) {
    const TimeSpan until = Clock.Monotonic() + TimeSpan::FromMilliseconds(milliseconds);
    while (!_timers.empty() && _timers.begin()->first <= until) {
        const auto timer = _timers.extract(_timers.begin());
        Clock.Advance(std::max(TimeSpan(), timer.key() - Clock.Monotonic()));
        timer.mapped()();
    }
    Clock.Advance(std::max(TimeSpan(), until - Clock.Monotonic()));
}

void FakeClient::Choose(const std::string& button) {
    Assert::Fatal(!Prompts.empty(), "No prompt is open");
    const AlertVM::Prompt prompt = std::move(Prompts.front());
    Prompts.pop_front();
    const auto found = std::ranges::find(prompt.Buttons, button);
    Assert::Fatal(found != prompt.Buttons.end(), "No button \"{}\" on the prompt \"{}\"", button, prompt.Message);
    prompt.Chosen(static_cast<int>(found - prompt.Buttons.begin()));
}

Player& FakeClient::SignInAs(int playerID, const std::string& name) {
    SignIn::DoSignIn(Player::Create(PlayerIDType(playerID), std::nullopt, name),
                     EncodedAuth("ada@example.com", "s3cret"));
    ConfigurationVM::Settings().Email = "ada@example.com";
    return SignIn::CurrentPlayer();
}

void FakeClient::Restart() {
    _timers.clear();
    Prompts.clear();
    Waits.clear();
    Downloads.clear();
    EndRun();
    InstallFacades();
}

void FakeClient::InstallFacades() {
    LoggingVM::Init(
        [this](std::string_view area, std::string_view line) { Log += fmt::format("{}: {}\n", area, line); });
    ConfigurationVM::Init({.HttpRoot = "https://play.example/",
                           .DynamicCDNHttpRoot = "https://files.example/s3/",
                           .StaticCDNHttpRoot = "https://files.example/"});
    TimerVM::Init([this](const std::string&, int milliseconds, Action action) {
        _timers.emplace(Clock.Monotonic() + TimeSpan::FromMilliseconds(milliseconds), std::move(action));
    });
    const auto later = [](Action action) { TimerVM::Delay("Thread", 0, std::move(action)); };
    ThreadingVM::Init(later, later);
    AudioVM::Init([this](AudioVM::Sound sound) { Sounds.push_back(sound); });
    AnalyticsVM::Init([this](const std::string& url) { Tracked.push_back(url); });
    Storage.Install();
    InstallDialogs();
    InstallFiles();
    MessageExtrasVM::Init();
    ServerTimeVM::Init();
}

void FakeClient::InstallDialogs() {
    AlertVM::Init({
        .ShowPopup = [this](StackRef, const std::string& message, float) { Popups.push_back(message); },
        .ShowPrompt = [this](StackRef, AlertVM::Prompt prompt) { Prompts.push_back(std::move(prompt)); },
    });
    WaitDialogVM::Init({
        .Start = [this](SceneStackVM&, const std::string& message, const auto&) { Waits.push_back(message); },
        .Stop =
            [this](SceneStackVM&, const std::string& caller) {
                Assert::Fatal(!Waits.empty(), "{} stopped a wait that nobody started", caller);
                Waits.pop_back();
            },
        .IsActive = [this](SceneStackVM&) { return !Waits.empty(); },
    });
}

void FakeClient::InstallFiles() {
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
