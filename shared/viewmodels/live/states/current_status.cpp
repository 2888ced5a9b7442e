/*
 * Passes what the states want shown on to callbacks supplied by the screen, and skips a callback
 * that was not given. Disposal clears the base's pointer, runs the screen's clean-up if there is
 * one, and then lets go of the remaining callbacks with whatever they captured. After that the
 * setters no longer reach the screen, and disposing again has no further effect.
 */
#include "shared/viewmodels/live/states/current_status.hpp"

#include "shared/foundation/core/assert.hpp"

namespace quorvel {
namespace {

/// The screen's clean-up runs once.
void RunOnce(Action& action) {
    // The member is emptied before the call, so a clean-up that leads back into Dispose does not
    // run a second time.
    if (Action dispose = std::exchange(action, nullptr)) {
        dispose();
    }
}

}  // namespace

BeginFirstTurnCurrentStatusVM::BeginFirstTurnCurrentStatusVM(const void* vmImplementor, Action presentBeginDialog,
                                                             Action closeDialogIfOpen)
    : CurrentStatus(vmImplementor),
      VMImplementor(vmImplementor),
      PresentBeginDialog(std::move(presentBeginDialog)),
      CloseDialogIfOpen(std::move(closeDialogIfOpen)) {}

// There is no clean-up action here. The two public actions are empty afterwards, so code that may
// run later has to test them before calling.
void BeginFirstTurnCurrentStatusVM::Dispose() {
    CurrentStatus::Dispose();
    VMImplementor = nullptr;
    PresentBeginDialog = nullptr;
    CloseDialogIfOpen = nullptr;
}

StaticCurrentStatusVM::StaticCurrentStatusVM(const void* vmImplementor,
                                             std::function<void(const std::string&)> setLabel,
                                             std::function<void(bool)> setRedoButtonVisible,
                                             std::function<void(bool)> setTakeoverButtonVisible, Action dispose)
    : CurrentStatus(vmImplementor),
      VMImplementor(vmImplementor),
      _setLabel(std::move(setLabel)),
      _setRedoButtonVisible(std::move(setRedoButtonVisible)),
      _setTakeoverButtonVisible(std::move(setTakeoverButtonVisible)),
      _dispose(std::move(dispose)) {}

void StaticCurrentStatusVM::SetLabel(const std::string& text) {
    if (_setLabel) {
        // The screen is told before Label changes, so a callback that reads Label sees the old
        // text. The two button setters below store their flag first.
        _setLabel(text);
    }
    Label = text;
}

void StaticCurrentStatusVM::SetRedoButtonVisible(bool visible) {
    // Kept even without a callback, so the flag can be read where no screen is attached.
    RedoButtonIsVisible = visible;
    if (_setRedoButtonVisible) {
        _setRedoButtonVisible(visible);
    }
}

void StaticCurrentStatusVM::SetTakeoverButtonVisible(bool visible) {
    TakeoverButtonIsVisible = visible;
    if (_setTakeoverButtonVisible) {
        _setTakeoverButtonVisible(visible);
    }
}

void StaticCurrentStatusVM::Dispose() {
    CurrentStatus::Dispose();
    // Runs while the setters, Label and VMImplementor are still in place; only VMImplementorRoot
    // is null by now.
    RunOnce(_dispose);
    _setLabel = nullptr;
    _setRedoButtonVisible = nullptr;
    _setTakeoverButtonVisible = nullptr;
    Label.clear();
    VMImplementor = nullptr;
}

HistoryCurrentStatusVM::HistoryCurrentStatusVM(const void* vmImplementor, Callbacks callbacks)
    : CurrentStatus(vmImplementor), _callbacks(std::move(callbacks)) {}

void HistoryCurrentStatusVM::UpdateTurn(const GameTurn& turn) const {
    if (_callbacks.UpdateTurn) {
        _callbacks.UpdateTurn(turn);
    }
}

void HistoryCurrentStatusVM::SetPlayButtonLabel(const std::string& label) const {
    if (_callbacks.SetPlayButtonLabel) {
        _callbacks.SetPlayButtonLabel(label);
    }
}

void HistoryCurrentStatusVM::Dispose() {
    CurrentStatus::Dispose();
    // Must precede the reset of the struct, which would otherwise throw the clean-up away unrun.
    // Once reset, AreOrdersHidden answers false.
    RunOnce(_callbacks.Dispose);
    _callbacks = {};
}

WatchingLatestTurnCurrentStatusVM::WatchingLatestTurnCurrentStatusVM(
    const void* vmImplementor, WatchingLatestTurnState& state,
    std::function<void(bool playing, bool isStartOfTurn)> setPlayButtonText,
    std::function<void(bool)> enablePreviousOrderButton, Action dispose)
    : CurrentStatus(vmImplementor),
      VMImplementor(vmImplementor),
      State(&state),
      _setPlayButtonText(std::move(setPlayButtonText)),
      _enablePreviousOrderButton(std::move(enablePreviousOrderButton)),
      _dispose(std::move(dispose)) {}

void WatchingLatestTurnCurrentStatusVM::SetPlayButtonText(bool playing, bool isStartOfTurn) const {
    if (_setPlayButtonText) {
        _setPlayButtonText(playing, isStartOfTurn);
    }
}

void WatchingLatestTurnCurrentStatusVM::EnablePreviousOrderButton(bool enabled) const {
    if (_enablePreviousOrderButton) {
        _enablePreviousOrderButton(enabled);
    }
}

void WatchingLatestTurnCurrentStatusVM::Dispose() {
    CurrentStatus::Dispose();
    // State is cleared after this, so the clean-up can still reach it.
    RunOnce(_dispose);
    VMImplementor = nullptr;
    State = nullptr;
    _setPlayButtonText = nullptr;
    _enablePreviousOrderButton = nullptr;
}

ViewingTeammateOrdersCurrentStatusVM::ViewingTeammateOrdersCurrentStatusVM(const void* vmImplementor, Action dispose)
    : CurrentStatus(vmImplementor), _dispose(std::move(dispose)) {}

void ViewingTeammateOrdersCurrentStatusVM::Dispose() {
    CurrentStatus::Dispose();
    RunOnce(_dispose);
}

}  // namespace quorvel
