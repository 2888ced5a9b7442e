#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "client/platform/logging/logging.hpp"
#include "engine/scene/stage.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/deployment.hpp"
#include "tests/support/paths.hpp"

namespace quorvel::test {

/// The real platform services on a folder of their own. Only the clock and the dialogs are stand-ins.
class PlatformFixture : public testing::Test {
public:
    /// Every secret of these tests contains this, and the end of each run checks that no log does.
    static constexpr const char* kSecret = "s3cret";

    PlatformFixture();
    ~PlatformFixture() override;

    ManualClock Clock;
    TempDir Data;
    engine::Stage Stage;
    SceneStackVM Stack;
    DeploymentSettings Settings;

    std::vector<std::string> Popups;
    std::vector<AlertVM::Prompt> Prompts;
    std::vector<std::string> Waits;

    /// Quits and starts again, with `Settings` as they are now.
    void Restart();
    /// The same, doing `meanwhile` while the game is not running, such as putting another device's files in place.
    void RestartAfter(const std::function<void()>& meanwhile);
    /// Lets time pass, then runs one frame.
    void Advance(int milliseconds = 0);
    /// Runs frames and serves the network. Each frame moves the clock by `stepMS`.
    void RunUntil(const std::function<bool()>& done, int stepMS = 0);

    static Player& SignInAs(int playerID);
    static void WriteFile(const std::filesystem::path& path, std::string_view text);
    static std::string ReadFile(const std::filesystem::path& path);

private:
    void Start();
    void Quit();
};

}  // namespace quorvel::test
