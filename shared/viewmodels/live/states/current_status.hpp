#pragma once

#include <functional>
#include <string>

#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

class BuildingTurnState;
class WatchingLatestTurnState;
struct GameTurn;

/// What the status panel at the foot of the screen shows in one state. Each state makes its own once, through a
/// factory of the screen, and has it shown whenever it is entered.
class CurrentStatus {
public:
    explicit CurrentStatus(const void* vmImplementor) : VMImplementorRoot(vmImplementor) {}
    virtual ~CurrentStatus() = default;
    CurrentStatus(const CurrentStatus&) = delete;
    CurrentStatus& operator=(const CurrentStatus&) = delete;

    /// The screen's panel. Only the screen knows what it is; null once disposed.
    const void* VMImplementorRoot;

    virtual void Dispose() { VMImplementorRoot = nullptr; }
};

/// A status that adds nothing to what every status has.
class GenericCurrentStatus final : public CurrentStatus {
public:
    using CurrentStatus::CurrentStatus;
};

/// The one status area of the screen, through which a state puts its panel up.
class CurrentStatusVM {
public:
    explicit CurrentStatusVM(std::function<void(CurrentStatus&)> populate) : PopulateWith(std::move(populate)) {}

    const std::function<void(CurrentStatus&)> PopulateWith;
};

/// Before the first turn, in a game where the fastest player moves first.
class BeginFirstTurnCurrentStatusVM final : public CurrentStatus {
public:
    BeginFirstTurnCurrentStatusVM(const void* vmImplementor, Action presentBeginDialog, Action closeDialogIfOpen);

    const void* VMImplementor;
    Action PresentBeginDialog;
    Action CloseDialogIfOpen;
    /// What the speed of the first move decides, set on every entry.
    std::string InstructionLabel;

    void Dispose() override;
};

/// Why the viewer cannot act now, and the two things they may do about it.
class StaticCurrentStatusVM final : public CurrentStatus {
public:
    StaticCurrentStatusVM(const void* vmImplementor, std::function<void(const std::string&)> setLabel,
                          std::function<void(bool)> setRedoButtonVisible,
                          std::function<void(bool)> setTakeoverButtonVisible, Action dispose);

    const void* VMImplementor;
    std::string Label;
    bool RedoButtonIsVisible = false;
    bool TakeoverButtonIsVisible = false;

    void SetLabel(const std::string& text);
    void SetRedoButtonVisible(bool visible);
    void SetTakeoverButtonVisible(bool visible);
    void Dispose() override;

private:
    std::function<void(const std::string&)> _setLabel;
    std::function<void(bool)> _setRedoButtonVisible;
    std::function<void(bool)> _setTakeoverButtonVisible;
    Action _dispose;
};

/// Stepping through the past.
class HistoryCurrentStatusVM final : public CurrentStatus {
public:
    struct Callbacks {
        Action ClearState;
        std::function<bool()> AreOrdersHidden;
        /// The screen then shows the viewer's own picks.
        Action UpdateDistributionState;
        Action UpdateGameStartState;
        Action UpdateFinalState;
        std::function<void(const GameTurn&)> UpdateTurn;
        std::function<void(const std::string&)> SetPlayButtonLabel;
        Action LeaveState;
        Action Dispose;
    };

    HistoryCurrentStatusVM(const void* vmImplementor, Callbacks callbacks);

    void ClearState() const { Call(_callbacks.ClearState); }
    bool AreOrdersHidden() const { return _callbacks.AreOrdersHidden && _callbacks.AreOrdersHidden(); }
    void UpdateDistributionState() const { Call(_callbacks.UpdateDistributionState); }
    void UpdateGameStartState() const { Call(_callbacks.UpdateGameStartState); }
    void UpdateFinalState() const { Call(_callbacks.UpdateFinalState); }
    void UpdateTurn(const GameTurn& turn) const;
    void SetPlayButtonLabel(const std::string& label) const;
    void LeaveState() const { Call(_callbacks.LeaveState); }
    void Dispose() override;

private:
    static void Call(const Action& action) {
        if (action) {
            action();
        }
    }

    Callbacks _callbacks;
};

/// Watching the turn that has just been played.
class WatchingLatestTurnCurrentStatusVM final : public CurrentStatus {
public:
    WatchingLatestTurnCurrentStatusVM(const void* vmImplementor, WatchingLatestTurnState& state,
                                      std::function<void(bool playing, bool isStartOfTurn)> setPlayButtonText,
                                      std::function<void(bool)> enablePreviousOrderButton, Action dispose);

    const void* VMImplementor;
    WatchingLatestTurnState* State;

    void SetPlayButtonText(bool playing, bool isStartOfTurn) const;
    void EnablePreviousOrderButton(bool enabled) const;
    void Dispose() override;

private:
    std::function<void(bool, bool)> _setPlayButtonText;
    std::function<void(bool)> _enablePreviousOrderButton;
    Action _dispose;
};

/// Looking at a teammate's orders, until Resume.
class ViewingTeammateOrdersCurrentStatusVM final : public CurrentStatus {
public:
    ViewingTeammateOrdersCurrentStatusVM(const void* vmImplementor, Action dispose);

    void Dispose() override;

private:
    Action _dispose;
};

}  // namespace quorvel
