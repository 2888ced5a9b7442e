#include "shared/viewmodels/live/players/surrender_prompt.hpp"

#include <memory>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/messages/game_action_message_types.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/players/players_summary_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::SurrenderPrompt {

std::string MarkKey(GameIDType gameID, PlayerIDType surrenderingPlayerID) {
    return "SP_" + std::to_string(gameID.GetValue()) + "_" + std::to_string(surrenderingPlayerID.GetValue());
}

std::string Question(const GameZk& game, const std::vector<PlayerIDType>& players) {
    std::vector<std::string> names;
    for (const PlayerIDType id : players) {
        names.push_back(game.Players.at(id).DisplayName(nullptr, true));
    }
    if (names.size() == 1) {
        return names.front() + " has surrendered.  Do you want to accept their surrender?";
    }
    return std::to_string(names.size()) + " players have surrendered: " + SharedUtility::AppendInEnglish(names) +
           ".  Do you want to accept their surrenders?";
}

void Go(LiveVM& root) {
    const GameLinks& links = root.Links;
    const GamePlayer* us = links.Us();
    if (links.Settings->InstantSurrender || !us || us->State != GamePlayerState::Playing || us->HumanTurnedIntoAI) {
        return;
    }
    const LocalStorageVM::Bucket bucket = LocalStorageVM::PlayerSpecificBucket();
    std::vector<PlayerIDType> players;
    for (const GamePlayer& player : Values(links.GameDetails().Players)) {
        if (player.ID() != us->ID() && player.State == GamePlayerState::Playing && player.Surrendered &&
            !player.PlayersAcceptedMySurrender.contains(us->ID()) &&
            !bucket->ValueExists(MarkKey(links.GameID, player.ID()))) {
            players.push_back(player.ID());
        }
    }
    if (players.empty()) {
        return;
    }
    for (const PlayerIDType id : players) {
        bucket->SetValue(MarkKey(links.GameID, id), true);
    }
    AlertVM::DoPrompt(
        root.Stack, Question(links.GameDetails(), players), {"Yes", "Not now"}, root.Bind([&root, players](int button) {
            if (button == 1) {
                return;
            }
            const StackRef stack = root.Stack;
            WaitDialogVM::Start(stack, players.size() == 1 ? "Accepting surrender..." : "Accepting surrenders...");
            // Stops the wait once, whichever way the chain ends.
            auto stopped = std::make_shared<bool>(false);
            auto release = [stack, stopped] {
                if (!std::exchange(*stopped, true)) {
                    WaitDialogVM::Stop(stack, "EndAcceptSurrnders");
                }
            };
            const GameIDType gameID = root.Links.GameID;
            AcceptSurrenders(
                root, std::deque(players.begin(), players.end()),
                [&root, release, players, gameID] {
                    release();
                    const LocalStorageVM::Bucket marks = LocalStorageVM::PlayerSpecificBucket();
                    for (const PlayerIDType id : players) {
                        marks->DeleteValue(MarkKey(gameID, id));
                    }
                    root.Refresh(RefreshSource::VMEvent, true, true);
                },
                release);
        }));
}

void AcceptSurrenders(LiveVM& root, std::deque<PlayerIDType> players, std::function<void()> done,
                      std::function<void()> release) {
    if (root.IsDisposed()) {
        return release();
    }
    Assert::Fatal(!players.empty(), "players is null");
    const PlayerIDType next = players.front();
    players.pop_front();
    const LifetimeToken alive = root.Token();
    Message::AcceptSurrenderAsync(
        SignIn::AuthOpt(), root.Links.GameID, next, true, root.Links.UsesMods(MessageTypes::AcceptSurrender),
        [&root, alive, players = std::move(players), done = std::move(done), release](const Reply<>& reply) mutable {
            // The wait must not outlive the game, nor an error that is thrown on.
            if (!alive.Alive() || root.IsDisposed()) {
                return release();
            }
            if (reply.Error) {
                try {
                    PlayersSummaryPlayerVM::HandleAcceptSurrenderError(*reply.Error, [](const std::string&) {});
                } catch (...) {
                    release();
                    throw;
                }
            }
            if (players.empty()) {
                return done();
            }
            AcceptSurrenders(root, std::move(players), std::move(done), std::move(release));
        });
}

}  // namespace quorvel::SurrenderPrompt
