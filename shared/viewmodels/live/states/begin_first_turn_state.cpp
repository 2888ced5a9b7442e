#include "shared/viewmodels/live/states/begin_first_turn_state.hpp"

#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/history/history_manager.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

BeginFirstTurnState::BeginFirstTurnState(LiveVM& root) : LiveState(root, LiveStateKind::BeginFirstTurn) {
    if (const auto& create = Root.Views.CreateCurrentStatus.BeginFirstTurn) {
        _currentStatus = create(*this);
    }
}

void BeginFirstTurnState::Dispose() {
    if (_currentStatus) {
        _currentStatus->Dispose();
    }
}

void BeginFirstTurnState::EnterState() {
    Root.Standing().FireNewStanding(
        std::make_shared<GameStanding>(GameStanding::CreateFoggedStanding(*Root.Links.Map)));
    ShowStatusPanel(_currentStatus.get());
    if (!_currentStatus) {
        return;
    }
    _currentStatus->InstructionLabel =
        Root.Links.Settings->AutomaticTerritoryDistribution
            ? "The players who enter orders for the first turn the fastest will move first in the move cycle."
            : "The players who pick their starting territories the fastest will receive their selections in case of a "
              "conflict.";
    if (_currentStatus->PresentBeginDialog) {
        _currentStatus->PresentBeginDialog();
    }
}

void BeginFirstTurnState::LeaveState() {
    if (_currentStatus && _currentStatus->CloseDialogIfOpen) {
        _currentStatus->CloseDialogIfOpen();
    }
}

void BeginFirstTurnState::BeginClicked(Action contOpt) {
    auto begun = [this, contOpt = std::move(contOpt)](Reply<std::optional<GameStanding>> reply) {
        // If the game has moved on meanwhile, the refresh will tell.
        if (!reply.Error || reply.Error->ErrorType != ErrorTypes::InvalidGameState) {
            Root.Links.Latest->LatestStanding = std::move(reply.Require());
            Root.PastTurns().Populate(*Root.Links.Latest);
            Root.ChangeToInitialState();
            if (ILiveCards* cards = Root.CardsDialog()) {
                cards->TurnAdvancedOrRedo();
            }
        }
        Root.Refresh(RefreshSource::VMEvent, /*getChat=*/false);
        if (contOpt) {
            contOpt();
        }
    };
    Message::BeginFirstTurnAsync(SignIn::AuthOpt(), Root.Links.GameID,
                                 WaitDialogVM::During(Root.Stack, "Beginning...", "BeginClicked", Root.Bind(begun)));
}

}  // namespace quorvel
