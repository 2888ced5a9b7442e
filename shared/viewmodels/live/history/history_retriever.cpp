#include "shared/viewmodels/live/history/history_retriever.hpp"

#include <numeric>

#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/spe_message.hpp"

namespace quorvel {

HistoryRetriever::HistoryRetriever(LiveVM& root, bool useWaitDialog, Done done, Action failureOpt)
    : _links(root.SharedLinks()),
      _stack(root.Stack),
      _game(root.Token()),
      _useWaitDialog(useWaitDialog),
      _done(std::move(done)),
      _failureOpt(std::move(failureOpt)) {}

void HistoryRetriever::Go(LiveVM& root, bool useWaitDialog, Done done, Action failureOpt) {
    if (useWaitDialog) {
        WaitDialogVM::Start(root.Stack, "Downloading history...");
    }
    const std::shared_ptr<HistoryRetriever> retriever(
        new HistoryRetriever(root, useWaitDialog, std::move(done), std::move(failureOpt)));
    retriever->BeginGetStandings();
}

void HistoryRetriever::BeginGetStandings() {
    std::vector<int> wanted;
    if (!_links->Settings->AutomaticTerritoryDistribution) {
        wanted.push_back(-1);
    }
    if (_links->GameDetails().NumberOfTurns >= 0) {
        wanted.push_back(0);
    }
    SPEMessage::GetGameStandingsAuthenticated(
        _links->SinglePlayerGameOpt, SignIn::AuthOpt(), _links->GameID, wanted,
        std::bind_front(&HistoryRetriever::EndLoadZeroStanding, shared_from_this(), wanted));
}

void HistoryRetriever::EndLoadZeroStanding(const std::vector<int>& wanted, StandingsReply reply) {
    if (!Continues(reply)) {
        return;
    }
    auto& standings = reply.Value;
    const auto isMissing = [](const std::optional<GameStanding>& standing) { return !standing; };
    if (!standings || standings->size() != wanted.size() || std::ranges::any_of(*standings, isMissing)) {
        return Fail();
    }
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        Standings.Set(wanted[i], std::move(*(*standings)[i]));
    }
    BeginGetTurns();
}

void HistoryRetriever::BeginGetTurns() {
    constexpr int kBatchSize = 1000;
    const int numberOfTurns = _links->GameDetails().NumberOfTurns;
    if (_lowestTurnWeDontHave >= numberOfTurns) {
        StopWait();
        return _done(*this);
    }

    if (_useWaitDialog) {
        WaitDialogVM::ReportProgress(_stack,
                                     static_cast<float>(_lowestTurnWeDontHave) / static_cast<float>(numberOfTurns));
    }
    std::vector<int> batch(std::min(numberOfTurns - _lowestTurnWeDontHave, kBatchSize));
    std::iota(batch.begin(), batch.end(), _lowestTurnWeDontHave);
    SPEMessage::GetTurnsAuthenticated(_links->SinglePlayerGameOpt, SignIn::AuthOpt(), _links->GameID, batch,
                                      std::bind_front(&HistoryRetriever::EndGetTurns, shared_from_this()));
}

void HistoryRetriever::EndGetTurns(TurnsReply reply) {
    if (!Continues(reply)) {
        return;
    }
    if (reply.Value) {
        for (std::optional<GameTurn>& turn : *reply.Value) {
            if (turn) {
                const int turnNumber = turn->TurnNumber;
                Turns.try_emplace(turnNumber, std::make_shared<const GameTurn>(std::move(*turn)));
            }
        }
    }
    if (!Turns.contains(_lowestTurnWeDontHave)) {
        // Asking again would only bring the same answer.
        return CannotDownload();
    }
    while (Turns.contains(_lowestTurnWeDontHave)) {
        ++_lowestTurnWeDontHave;
    }
    BeginGetTurns();
}

bool HistoryRetriever::Continues(const Reply<>& reply) {
    if (!_game.Alive()) {
        StopWait();
        LoggingVM::Log("HistoryManager", "Disposed, ignoring callback");
    } else if (!reply.Error) {
        return true;
    } else if (reply.Error->ErrorType == ErrorTypes::CannotDownloadHistory) {
        CannotDownload();
    } else {
        Fail();
        reply.ThrowIfError();
    }
    return false;
}

void HistoryRetriever::Fail() {
    StopWait();
    if (_failureOpt) {
        _failureOpt();
    }
}

void HistoryRetriever::CannotDownload() {
    Fail();
    AlertVM::DoPopup(_stack, "Sorry, this game's history cannot be downloaded.");
}

void HistoryRetriever::StopWait() {
    if (_useWaitDialog) {
        WaitDialogVM::Stop(_stack, "HistoryRetriever");
    }
}

}  // namespace quorvel
