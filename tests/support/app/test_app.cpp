/*
 * Runs the whole application on the test driver. Each constructor and Restart go through Start,
 * which builds the application, stops at once if it did not come up, and only then hooks the
 * browser and the crash dialog.
 */
#include "tests/support/app/test_app.hpp"

#include "client/platform/application/app_state.hpp"
#include "client/platform/logging/error_handler.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/shell/dialogs/error_dialogs.hpp"
#include "engine/services/browser.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel::test {

TestApp::TestApp(const engine::ScreenInfo& screen, Options options)
    : ClientDriver(screen), _options(std::move(options)) {
    Start();
}

TestApp::TestApp(const engine::ScreenInfo& screen, Options options, DeploymentSettings settings)
    : ClientDriver(screen), _options(std::move(options)), _settings(std::move(settings)) {
    Start();
}

TestApp::TestApp(Driver& driver) : ClientDriver(driver) {
    Start();
}

TestApp::TestApp(Driver& driver, Options options) : ClientDriver(driver), _options(std::move(options)) {
    Start();
}

void TestApp::Restart() {
    // The data folder belongs to this object and not to the application, so what was saved is
    // still there for the next one.
    _application.reset();
    Start();
}

void TestApp::Start() {
    _options.DataDirectory = _data.Path();
    _application.emplace(_options, _settings);
    // The crash hook is not in place yet, so a failure during startup is noticed by its dialog
    // here.
    Assert::Fatal(App().Started() && !Showing<ErrorHandlerDialog>(), "The game did not start:\n{}",
                  Logging::GetBuffer());
    engine::Browser::SetOpener([this](const std::string& url) { OpenedUrls.push_back(url); });

    auto& showCrash = ErrorHandler::Installed().ShowCrashDialog;
    // `show` copies the handler before it is replaced, so the wrapper calls the former one and not
    // itself.
    showCrash = [this, show = showCrash](StackRef stack, const ErrorHandler::Crash& crash) {
        // Read when a crash happens, so AllowCrashes works after the start and still holds after a
        // Restart.
        if (!_crashesAllowed) {
            Ui.Fail(fmt::format("The game crashed at {}: {}", crash.Marker1, crash.Details));
        }
        return show(stack, crash);
    };
    Settle();
}

}  // namespace quorvel::test
