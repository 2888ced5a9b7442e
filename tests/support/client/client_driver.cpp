#include "tests/support/client/client_driver.hpp"

#include <algorithm>

#include "client/ui/dialogs/alert.hpp"
#include "client/ui/dialogs/wait_dialog.hpp"
#include "client/ui/navigation/animate_ui.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel::test {

using namespace engine;

namespace {

constexpr int kMostFramesToSettle = 300;

}  // namespace

void ClientDriver::Settle() {
    Ui.Step();
    for (int frames = 0; IsInMotion(); ++frames) {
        Assert::Fatal(frames < kMostFramesToSettle, "The screen never came to rest");
        Ui.Step();
    }
}

void ClientDriver::Advance(int milliseconds) {
    Ui.Advance(TimeSpan::FromMilliseconds(milliseconds));
    Ui.Step();
}

void ClientDriver::Skip(TimeSpan elapsed) {
    Ui.PassTime(elapsed);
    Ui.Step();
}

void ClientDriver::Click(const Target& target) {
    Settle();
    Ui.Click(target);
    Settle();
}

void ClientDriver::Fill(const Target& field, std::string_view text) {
    Settle();
    Ui.Fill(field, text);
}

void ClientDriver::Press(KeyCode key, Modifiers held) {
    Settle();
    Ui.Press(key, held);
    Settle();
}

std::string ClientDriver::SceneName() const {
    const ScenePtr& scene = Controller().ActiveScene();
    return scene ? scene->Name() : "";
}

std::string ClientDriver::SceneTitle() const {
    const ScenePtr& scene = Controller().ActiveScene();
    return scene ? scene->Title() : "";
}

std::optional<std::string> ClientDriver::AlertText() const {
    const auto& alert = Controller().ActiveAlertOpt;
    return alert ? std::optional(alert->Text->PlainText()) : std::nullopt;
}

std::optional<std::string> ClientDriver::WaitText() const {
    const WaitDialog& wait = Controller().Wait();
    return wait.IsActive() ? std::optional(wait.Message->PlainText()) : std::nullopt;
}

bool ClientDriver::IsInMotion() const {
    const bool isNavigating = Stack().PendingAction() && !WaitText();
    return isNavigating || Showing<AnimateUI>() ||
           std::ranges::any_of(Controller().Owner().GetAllInChildren<Dialog>(), [](const Dialog* dialog) {
               return dialog->IsActiveAndEnabled() && dialog->IsAnimating();
           });
}

}  // namespace quorvel::test
