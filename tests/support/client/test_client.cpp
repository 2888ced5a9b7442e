#include "tests/support/client/test_client.hpp"

#include <algorithm>

#include "client/platform/application/app_state.hpp"
#include "client/platform/scheduling/timer.hpp"
#include "client/ui/dialogs/alert.hpp"
#include "client/ui/dialogs/wait_dialog.hpp"
#include "client/ui/navigation/animate_ui.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "engine/services/browser.hpp"
#include "engine/ui/ui.hpp"

namespace quorvel::test {

using namespace engine;

namespace {

constexpr int kMostFramesToSettle = 300;

class HomeScene final : public Screen {
public:
    explicit HomeScene(StackRef stack) : Screen(stack, "Home") {}

private:
    void Build() override { Page("Home", {}); }
};

}  // namespace

TestClient::TestClient(const ScreenInfo& screen) : DriverHolder(screen) {
    Start();
}

TestClient::TestClient(Driver& driver) : DriverHolder(driver) {
    Start();
}

TestClient::~TestClient() {
    Ui.Loop().Stage().DestroyAll();
    EndRun();
}

void TestClient::Settle() {
    Ui.Step();
    for (int frames = 0; IsInMotion(); ++frames) {
        Assert::Fatal(frames < kMostFramesToSettle, "The screen never came to rest");
        Ui.Step();
    }
}

void TestClient::Advance(int milliseconds) {
    Ui.Advance(TimeSpan::FromMilliseconds(milliseconds));
    Ui.Step();
}

void TestClient::Skip(TimeSpan elapsed) {
    Clock.Advance(elapsed);
    Ui.Step();
}

void TestClient::Click(const Target& target) {
    Settle();
    Ui.Click(target);
    Settle();
}

void TestClient::Fill(const Target& field, std::string_view text) {
    Settle();
    Ui.Fill(field, text);
}

void TestClient::Press(KeyCode key, Modifiers held) {
    Settle();
    Ui.Press(key, held);
    Settle();
}

std::string TestClient::SceneName() const {
    const ScenePtr& scene = Controller().ActiveScene();
    return scene ? scene->Name() : "";
}

std::optional<std::string> TestClient::AlertText() const {
    const auto& alert = Controller().ActiveAlertOpt;
    return alert ? std::optional(alert->Text->PlainText()) : std::nullopt;
}

std::optional<std::string> TestClient::WaitText() const {
    const WaitDialog& wait = Controller().Wait();
    return wait.IsActive() ? std::optional(wait.Message->PlainText()) : std::nullopt;
}

void TestClient::Start() {
    Ui.PassTime = [this](TimeSpan elapsed) { Clock.Advance(elapsed); };
    Ui.Loop().FrameStarted.Add([] {
        RunScheduledWork();
        SceneControllers::AlwaysUpdate();
    });
    // Work for other threads runs in the next frame instead, so that a test always takes the same course.
    Timer::Init();
    ThreadingVM::Init(Threading::RunOnUI, Threading::RunOnUI);
    InstallDevice();
    Browser::SetOpener([this](const std::string& url) { OpenedUrls.push_back(url); });

    SceneControllers::Init();
    Shell().MakeMainMenu = [](StackRef stack) { return std::make_shared<SceneInfoFor<HomeScene>>(stack); };
    SceneControllers::Create(Ui.Root()).Stack().Start();
    App().SinceStarted.emplace();
    Ui.Step();
}

bool TestClient::IsInMotion() const {
    const bool isNavigating = Stack().PendingAction() && !WaitText();
    return isNavigating || Showing<AnimateUI>() ||
           std::ranges::any_of(Controller().Owner().GetAllInChildren<Dialog>(), [](const Dialog* dialog) {
               return dialog->IsActiveAndEnabled() && dialog->IsAnimating();
           });
}

}  // namespace quorvel::test
