#include "client/platform/openers/openers.hpp"
#include "client/shell/dialogs/error_dialogs.hpp"
#include "client/shell/dialogs/update_dialog.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/client/test_client.hpp"
#include "tools/gallery/sample.hpp"

namespace quorvel::gallery {
namespace {

using test::Driver;
using test::TestClient;

const Sample kCrash("shell/crash", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.Show<ErrorHandlerDialog>(ErrorHandler::Crash{.Details = "AssertFailedException: Can't attack yourself"});
    client.Click("Show details");
});

const Sample kNotice("shell/notice",
                     [](Driver& ui) { CouldNotConnectDialog::Show(ui.Keep<test::TestApp>(ui).Stack(), "Gallery"); });

const Sample kUpdate("shell/update", [](Driver& ui) {
    ui.Keep<TestClient>(ui).Show<UpdateDialog>("https://files.example/Downloads/", "v5.24.0");
});

const Sample kDebugMenu("shell/debug-menu-and-tabs", [](Driver& ui) {
    auto& game = ui.Keep<test::TestApp>(ui);
    game.Press(engine::KeyCode::T, {.Control = true});
    Open::DebugMenu(game.Stack());
});

}  // namespace
}  // namespace quorvel::gallery
