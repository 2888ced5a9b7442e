#include "tests/support/client/test_client.hpp"

#include "client/platform/application/app_state.hpp"
#include "client/platform/scheduling/timer.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "engine/services/browser.hpp"
#include "engine/ui/ui.hpp"

namespace quorvel::test {

using namespace engine;

namespace {

class HomeScene final : public Screen {
public:
    explicit HomeScene(StackRef stack) : Screen(stack, "Home") {}

private:
    void Build() override { Page("Home", {}); }
};

}  // namespace

TestClient::TestClient(const ScreenInfo& screen) : ClientDriver(screen) {
    Start();
}

TestClient::TestClient(Driver& driver) : ClientDriver(driver) {
    Start();
}

TestClient::~TestClient() {
    Ui.Loop().Stage().DestroyAll();
    EndRun();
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

}  // namespace quorvel::test
