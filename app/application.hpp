#pragma once

#include <optional>

#include "app/options.hpp"
#include "client/shell/app_controller.hpp"

namespace quorvel {

/// One run of the whole game in the current frame loop, from start-up to the last thing saved.
class Application {
public:
    Application(const Options& options, DeploymentSettings settings);
    Application(const Application&) = delete;
    ~Application();

private:
    std::optional<AppController> _controller;
};

}  // namespace quorvel
