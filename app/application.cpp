/*
 * Brings one run of the game up in a fixed order, profile, platform services, wiring, then
 * controller, and takes it down again from `Quit` to `EndRun`.
 */
#include "app/application.hpp"

#include "app/wiring/wiring.hpp"
#include "client/platform/application/app_state.hpp"
#include "client/platform/platform_services.hpp"
#include "client/shell/links/parse_url.hpp"
#include "engine/loop/frame_loop.hpp"
#include "shared/foundation/core/run_state.hpp"

namespace quorvel {

Application::Application(const Options& options, DeploymentSettings settings) {
    App().Profile.System = options.Mobile ? TargetSystem::Android : TargetSystem::Desktop;
    App().Profile.IsKelv = options.Idle;
    PlatformServices::Init({std::move(settings), options.DataDirectory, options.Verbose});
    Wiring::WireAll();

    _controller.emplace().Start();
    if (options.DeepLink && App().Started()) {
        SendrakSceneController::OnDeepLink(*options.DeepLink);
    }
}

Application::~Application() {
    engine::Stage& stage = engine::FrameLoop::Current().Stage();
    stage.Guard([this] { _controller->Quit(); });
    // The controller is reset only after this, so it still exists while the stage's objects are
    // destroyed.
    stage.DestroyAll();
    _controller.reset();
    EndRun();
}

}  // namespace quorvel
