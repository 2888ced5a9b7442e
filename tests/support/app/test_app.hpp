#pragma once

#include "app/application.hpp"
#include "shared/viewmodels/session/deployment.hpp"
#include "tests/support/client/client_driver.hpp"
#include "tests/support/paths.hpp"

namespace quorvel::test {

/// The whole game as a player has it, with a data folder of its own and no server. An error that would open the
/// crash dialog fails the test instead.
class TestApp : public ClientDriver {
public:
    explicit TestApp(const engine::ScreenInfo& screen = kDesktopScreen, Options options = {});
    /// Played online with these settings, such as a server on this machine.
    TestApp(const engine::ScreenInfo& screen, Options options, DeploymentSettings settings);
    /// For the gallery: `ui.Keep<TestApp>(ui)`.
    explicit TestApp(Driver& driver);
    /// On a driver made first, whose frames a test follows from the game's start on.
    TestApp(Driver& driver, Options options);

    /// Quits and starts again with the same data folder.
    void Restart();
    /// Lets the crash dialog open as it would for a player.
    void AllowCrashes() { _crashesAllowed = true; }

private:
    void Start();

    TempDir _data;
    Options _options;
    DeploymentSettings _settings;
    bool _crashesAllowed = false;
    std::optional<Application> _application;
};

}  // namespace quorvel::test
