/*
 * Puts the real platform services through one or more runs of the game inside a single test.
 * Construction starts a run, destruction ends it, and a restart ends one and starts the next on
 * the same members, so the data folder, the clock and the recorded popups, prompts and waits carry
 * over. Time passes for the services when a test advances the manual clock, and each advance then
 * runs the scheduled work once.
 */
#include "tests/client/platform/platform_fixture.hpp"

#include <chrono>
#include <fstream>

#include "client/platform/logging/error_handler.hpp"
#include "client/platform/platform_services.hpp"
#include "client/platform/scheduling/timer.hpp"
#include "engine/platform/main_thread.hpp"
#include "engine/services/files.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/protocol/players/sign_in_records.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel::test {

using namespace std::chrono_literals;

PlatformFixture::PlatformFixture() {
    Start();
}

PlatformFixture::~PlatformFixture() {
    Quit();
}

void PlatformFixture::Restart() {
    RestartAfter([] {});
}

void PlatformFixture::RestartAfter(const std::function<void()>& meanwhile) {
    Quit();
    meanwhile();
    Start();
}

void PlatformFixture::Advance(int milliseconds) {
    Clock.Advance(TimeSpan::FromMilliseconds(milliseconds));
    Stage.Guard(RunScheduledWork);
}

// Looks at `done` before the first frame, so a condition that already holds runs none. The limit
// is 60 seconds of real time, because with a `stepMS` of 0 the manual clock stands still and could
// never end the wait.
void PlatformFixture::RunUntil(const std::function<bool()>& done, int stepMS) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!done()) {
        Assert::Fatal(std::chrono::steady_clock::now() < deadline, "It never happened:\n{}", Logging::GetBuffer());
        engine::MainThread::Wait(2ms);
        Advance(stepMS);
    }
}

Player& PlatformFixture::SignInAs(int playerID) {
    SignIn::DoSignIn(Player::Create(PlayerIDType(playerID), std::nullopt, "Ada"),
                     EncodedAuth("ada@example.com", kSecret));
    ConfigurationVM::Settings().Email = "ada@example.com";
    return SignIn::CurrentPlayer();
}

void PlatformFixture::WriteFile(const std::filesystem::path& path, std::string_view text) {
    create_directories(path.parent_path());
    std::ofstream(path) << text;
}

std::string PlatformFixture::ReadFile(const std::filesystem::path& path) {
    return std::string(AsText(engine::ReadWholeFile(path)));
}

void PlatformFixture::Start() {
    PlatformServices::Init({Settings, Data.Path()});
    ErrorHandler::Installed().FrontStack = [this] { return StackRef(Stack); };
    AlertVM::Init({
        .ShowPopup = [this](StackRef, const std::string& message, float) { Popups.push_back(message); },
        .ShowPrompt = [this](StackRef, AlertVM::Prompt prompt) { Prompts.push_back(std::move(prompt)); },
    });
    // `Waits` works as a stack: `Stop` drops the newest entry whatever message it is given. With
    // no entries, max(0, 1) - 1 leaves the size at 0, where 0 - 1 would wrap round to a huge size.
    WaitDialogVM::Init({
        .Start = [this](SceneStackVM&, const std::string& message, const auto&) { Waits.push_back(message); },
        .Stop = [this](SceneStackVM&, const std::string&) { Waits.resize(std::max<std::size_t>(Waits.size(), 1) - 1); },
        .IsActive = [this](SceneStackVM&) { return !Waits.empty(); },
    });
}

void PlatformFixture::Quit() {
    // Looks for the secret as plain text, as hex of its bytes and as `EncodedAuth` encodes it.
    // Matching line by line makes a failure name the line that holds it.
    const std::string logs = ErrorHandlerVM::DebugInfo(std::nullopt, "") + ReadFile(Data.Path() / "quorvel.log");
    for (const std::string& form :
         {std::string(kSecret), SharedUtility::ByteArrayToHexString(AsBytes(kSecret)), EncodedAuth::Encode(kSecret)}) {
        EXPECT_THAT(Split(logs, "\n"), testing::Each(testing::Not(testing::HasSubstr(form))));
    }
    EndRun();
}

}  // namespace quorvel::test
