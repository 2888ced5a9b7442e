/*
 * Answers what the game looked like at a given moment by replaying turns onto the nearest earlier
 * standing it holds. Populate adds what the live game brings, LoadAllTurns swaps in a full
 * download, and GetStanding passes the manager itself to StandingCache::Rebuild as the source of
 * turns. Turn n leads from standing n to standing n + 1, and standing -1 is the one that
 * territories are picked from. GetTurn fails on a turn that is not held, so the turns to replay
 * have to be loaded first.
 */
#include "shared/viewmodels/live/history/history_manager.hpp"

#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/history/history_retriever.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/spe_message.hpp"

namespace quorvel {

const GameStanding* StandingCache::Find(int turnsPassed) const {
    const auto found = _standings.find(turnsPassed);
    return found == _standings.end() ? nullptr : &found->second;
}

GameStanding StandingCache::Rebuild(const GameZk& game, ITurnSource& turns, int turnsPassed, int ordersApplied) {
    Breadcrumb::Set("GetStanding()");
    const auto later = _standings.upper_bound(turnsPassed);
    // No turn leads on from the standing that territories were picked from.
    Assert::Fatal(later != _standings.begin() && std::prev(later)->first >= std::min(turnsPassed, 0),
                  "Standing {} not present.", turnsPassed);

    // A copy of the cached pair, so the replay leaves the cached standing alone. With standings 0
    // and 3 held, a call for 5 turns and 2 orders starts from 3, plays turns 3 and 4, stores
    // standings 4 and 5, then applies the first 2 orders of turn 5, which are not stored.
    auto [turnNumber, standing] = *std::prev(later);
    for (int played = turnNumber; played < turnsPassed; ++played) {
        standing.ApplyTurn(game, *turns.GetTurn(played));
        Set(played + 1, standing);
    }
    // With 0 orders the next turn is not asked for, as after the latest turn there is none yet.
    if (ordersApplied > 0) {
        const GameTurnPtr turn = turns.GetTurn(turnsPassed);
        for (int i = 0; i < ordersApplied; ++i) {
            standing.ApplyOrder(game, *turn, *turn->Orders.at(i));
        }
    }
    return std::move(standing);
}

void HistoryManager::Populate(const LatestGameInfo& latest) {
    if (latest.LatestStanding) {
        _standings.Set(latest.TurnNumber, *latest.LatestStanding);
    }
    if (latest.PreviousTurnStanding) {
        _standings.Set(latest.TurnNumber - 1, *latest.PreviousTurnStanding);
    }
    if (latest.LatestTurn) {
        // For TurnNumber 7 this is turn 6, between standings 6 and 7.
        _turns[latest.TurnNumber - 1] = latest.LatestTurn;
    }

    const GameZk& game = _root.Links.GameDetails();
    if (!_retrievedTurns && game.NumberOfLogicalTurns() == 0 && _standings.Find(game.NumberOfTurns)) {
        MarkRetrieved();
        LoggingVM::Log("HistoryManager", "Considering history retrieved at startup.  _loadedTurnHaveFog={}",
                       LoggingVM::Bool(_loadedTurnsHaveFog));
    }
}

void HistoryManager::MarkRetrieved() {
    _retrievedTurns = true;
    // Turns loaded through fog count as incomplete once the game is finished: AllTurnsLoaded then
    // says false, and LoadAllTurns downloads them again.
    _loadedTurnsHaveFog = _root.Links.Settings->FogLevel != GameFogLevel::NoFog && !_root.Links.IsFinished();
}

bool HistoryManager::AllTurnsLoaded() const {
    if (!_retrievedTurns || (_loadedTurnsHaveFog && _root.Links.IsFinished())) {
        return false;
    }
    const int numberOfTurns = _root.Links.GameDetails().NumberOfTurns;
    // Counts turns from 0 on: with NumberOfTurns 4, standing 0 and turns 0 to 3 must be held.
    // Below 0 there is nothing to replay.
    return numberOfTurns < 0 ||
           (_standings.Find(0) &&
            std::distance(_turns.lower_bound(0), _turns.lower_bound(numberOfTurns)) == numberOfTurns);
}

void HistoryManager::LoadAllTurns(bool useWaitDialog, Action failureOpt, Action onDone) {
    if (AllTurnsLoaded()) {
        return onDone();
    }
    auto keep = [this, onDone = std::move(onDone)](HistoryRetriever& download) {
        // Replaces rather than merges, so turns seen through fog do not survive beside the new
        // ones.
        _turns = std::move(download.Turns);
        _standings = std::move(download.Standings);
        MarkRetrieved();
        onDone();
    };
    HistoryRetriever::Go(_root, useWaitDialog, std::move(keep), std::move(failureOpt));
}

GameTurnPtr HistoryManager::GetTurn(int turnNumber) {
    const auto found = _turns.find(turnNumber);
    if (found == _turns.end()) {
        Assert::Fail("Turn {} not present.  Have {} turns: \n{}", turnNumber, _turns.size(),
                     SharedUtility::JoinToStrings(std::views::keys(_turns), " "));
    }
    return found->second;
}

GameStanding HistoryManager::GetStanding(int turnsPassed, int ordersApplied) {
    return _standings.Rebuild(_root.Links.GameDetails(), *this, turnsPassed, ordersApplied);
}

void HistoryManager::GetDistributionStanding(std::function<void(std::optional<GameStanding>)> cont) {
    const GameLinks& links = _root.Links;
    if (links.Settings->AutomaticTerritoryDistribution) {
        return cont(std::nullopt);
    }
    if (links.GameDetails().NumberOfTurns == -1) {
        return cont(links.Latest->LatestStanding);
    }
    if (const GameStanding* known = _standings.Find(-1)) {
        return cont(*known);
    }

    auto arrived = [this,
                    cont = std::move(cont)](Reply<std::optional<std::vector<std::optional<GameStanding>>>> reply) {
        const auto& standings = reply.Require();
        Assert::Fatal(standings.size() == 1 && standings.front(), "Expected one standing, got {}", standings.size());
        // Stored so that a later call finds it above and needs no request.
        _standings.Set(-1, *standings.front());
        cont(standings.front());
    };
    SPEMessage::GetGameStandingsAuthenticated(links.SinglePlayerGameOpt, SignIn::AuthOpt(), links.GameID, {-1},
                                              WaitDialogVM::During(_root.Stack, "Getting partial history...",
                                                                   "GetDistributionStanding", _root.Bind(arrived)));
}

}  // namespace quorvel
