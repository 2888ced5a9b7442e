#pragma once

#include <memory>
#include <string>

#include "client/ui/animation/tween.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "engine/scene/handle.hpp"
#include "engine/ui/view.hpp"

namespace quorvel {

class BeginFirstTurnCurrentStatusVM;
class BeginFirstTurnState;
class Live;
class StaticCurrentStatusVM;
class StaticState;
class ViewingTeammateOrdersCurrentStatusVM;
class ViewingTeammateOrdersState;
struct GamePlayer;

/// Asks the player to start their first turn, and holds the clock that starts with it. It stays until the player
/// begins: Escape does not close it.
class BeginFirstTurnDialog final : public Dialog {
public:
    BeginFirstTurnDialog(StackRef stack, Live& live, BeginFirstTurnState& state, std::string instructionLabel);

    engine::LabelRef HeaderLabel;
    engine::ButtonRef BeginBtn;
    engine::ButtonRef WikiBtn;
    engine::ObjectRef TimerContainer;

    void BeginClicked();
    void Close() override {}

private:
    void Build() override;
    void OnDestroy() override;
    /// Puts the borrowed clock back where it came from.
    void GiveTimerBack();

    Live& _live;
    BeginFirstTurnState* _state;
    std::string _instructionLabel;
    engine::ObjectRef _timer;
    engine::ObjectRef _origTimerParent;
    int _origTimerIndex = 0;
};

/// Before the first turn, what the player is waiting to do.
class BeginFirstTurnCurrentStatus final : public engine::View {
public:
    engine::LabelRef Label;
    engine::Handle<BeginFirstTurnDialog> DialogOpt;

    std::unique_ptr<BeginFirstTurnCurrentStatusVM> Init(Live& live, BeginFirstTurnState& state);
    void PresentBeginDialog();
    void CloseDialogIfOpen();

private:
    void Build() override;

    Live* _live = nullptr;
    BeginFirstTurnState* _state = nullptr;
    BeginFirstTurnCurrentStatusVM* _vm = nullptr;
};

/// Why the viewer cannot act now: they have committed, are out of the game, or only watch.
class StaticCurrentStatus final : public engine::View {
public:
    engine::LabelRef TurnNumberLabel;
    engine::LabelRef Label;
    engine::ButtonRef RedoBtn;
    engine::ButtonRef TakeoverButton;
    engine::ButtonRef GameSummaryBtn;

    std::unique_ptr<StaticCurrentStatusVM> Init(Live& live, StaticState& state);
    void SetLabel(const std::string& text);
    void SetRedoButtonVisible(bool visible);
    void SetTakeoverButtonVisible(bool visible);
    /// The game-summary button is for a player whose part in the game is over.
    void EnterStateCB(const GamePlayer* us);
    void GameSummaryClicked();

private:
    void Build() override;

    Live* _live = nullptr;
    StaticState* _state = nullptr;
};

/// Over a teammate's orders: whose they are, and the way back.
class ViewingTeammateOrdersCurrentStatus final : public engine::View {
public:
    engine::LabelRef Label;
    engine::ButtonRef ResumeBtn;

    std::unique_ptr<ViewingTeammateOrdersCurrentStatusVM> Init(Live& live, ViewingTeammateOrdersState& state);
    void ResumeClicked();

private:
    void Build() override;

    ViewingTeammateOrdersState* _state = nullptr;
};

}  // namespace quorvel
