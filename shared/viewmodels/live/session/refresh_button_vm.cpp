#include "shared/viewmodels/live/session/refresh_button_vm.hpp"

#include <limits>
#include <utility>

#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"

namespace quorvel {
namespace {

constexpr int kLively = 6;

struct Socket {
    std::function<bool()> ConnectedOpt;
    bool ConnectedLastCheck = false;
};

bool SocketIsConnected() {
    const auto& connected = RunState<Socket>().ConnectedOpt;
    return connected && connected();
}

}  // namespace

void RefreshButtonVM::SetSocketConnected(std::function<bool()> socketConnectedOpt) {
    RunState<Socket>().ConnectedOpt = std::move(socketConnectedOpt);
}

RefreshButtonVM::RefreshButtonVM(const GameLinks& links)
    : _links(links), _currentSpeedInSeconds(static_cast<float>(GetInitialSpeed())) {}

int RefreshButtonVM::GetInitialSpeed() const {
    if (ConfigurationVM::IsAutomatedTest()) {
        return std::numeric_limits<int>::max();
    }
    if (SocketIsConnected()) {
        return MaxRefreshDurationInSeconds();
    }

    const GameZk& game = _links.GameDetails();
    const double minutesWaiting = game.TurnFor().TotalMinutes();
    if (minutesWaiting <= 10) {
        return kLively;
    }
    if (game.State == GameState::WaitingForPlayers && _links.Settings->IsAutoGame()) {
        return 10;
    }
    if (game.State == GameState::Finished) {
        return 600;
    }
    if (_links.Settings->RealTimeGame) {
        return minutesWaiting > 60 ? 60 : kLively;
    }
    return minutesWaiting <= 20 ? 30 : 60;
}

int RefreshButtonVM::MaxRefreshDurationInSeconds() const {
    if (!_links.Settings->RealTimeGame) {
        return 1200;
    }
    const double minutesWaiting = _links.GameDetails().TurnFor().TotalMinutes();
    return minutesWaiting < 20 ? 60 : minutesWaiting < 90 ? 180 : 300;
}

void RefreshButtonVM::GameUpdated() {
    _currentSpeedInSeconds = static_cast<float>(SocketIsConnected() ? MaxRefreshDurationInSeconds() : kLively);
}

void RefreshButtonVM::IncrementSpeed() {
    const bool connected = SocketIsConnected();
    const auto slowest = static_cast<float>(MaxRefreshDurationInSeconds());
    if (std::exchange(RunState<Socket>().ConnectedLastCheck, connected) == connected) {
        _currentSpeedInSeconds = std::min(_currentSpeedInSeconds * 1.1f, slowest);
        LoggingVM::Log("RefreshButtonVM", "Updated CurrentSpeedInSeconds to {}",
                       SharedUtility::FloatToString(_currentSpeedInSeconds));
    } else {
        _currentSpeedInSeconds = connected ? slowest : static_cast<float>(GetInitialSpeed());
        LoggingVM::Log("RefreshButtonVM", "Socket state changed to {}.  Reset speed to {}", LoggingVM::Bool(connected),
                       SharedUtility::FloatToString(_currentSpeedInSeconds));
    }
}

bool RefreshButtonVM::SocketJustLost() {
    const bool connected = SocketIsConnected();
    return std::exchange(_socketUpAtLastLook, connected) && !connected;
}

void RefreshButtonVM::PushOutTimer() {
    if (PushOutOpt) {
        PushOutOpt();
    }
}

}  // namespace quorvel
