/*
 * Starts the surrender tutorial for a player who has one pending, and reports it to the server
 * once played. The pending options, a JSON text on the player, drive it all: Check looks whether
 * they are there, IsMultiDay reads the variant from them, and Finish clears them after the reply.
 */
#include "client/shell/notices/surrender_tutorial.hpp"

#include <nlohmann/json.hpp>

#include "client/platform/account/sign_in_persistence.hpp"
#include "client/ui/navigation/scene_stack.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"

namespace quorvel::SurrenderTutorial {
namespace {

constexpr int kMultiDay = 2;
constexpr int kSingleDay = 1;

}  // namespace

void Check() {
    const Player* player = SignIn::CurrentPlayerOpt();
    if (!player) {
        return;
    }
    LoggingVM::Log("CheckSurrenderTutorial", "Pending surrender tutorial set to {}",
                   player->PendingSurrenderTutorial.value_or(""));
    if (player->PendingSurrenderTutorial) {
        const StackRef stack = StackOf({});
        // The level arrives through a callback, so the stack is captured by value.
        SPEManager::GetLevel(stack, BuiltInTemplate::SurrenderTutorial, [stack](const GameTemplate& level) {
            SPEManager::StartLevelWithoutSaveCheck(stack, level);
        });
    }
}

bool IsMultiDay() {
    const Player* player = SignIn::CurrentPlayerOpt();
    if (!player || !player->PendingSurrenderTutorial) {
        return false;
    }
    const JsonValue options = JsonValueUtility::ParseObjectOrEmpty(player->PendingSurrenderTutorial);
    // Text of {"logturns": 0} gives true. Without "logturns" the default of -1 gives false, and so
    // does "rt" set to true.
    return JsonValueUtility::GetIntOr(options, "logturns", -1) == 0 &&
           !JsonValueUtility::GetBoolOr(options, "rt", false);
}

void Finish(StackRef gameStack, std::function<void()> closeGame) {
    // The clearing is tied to the player signed in now, so that a reply arriving after a change of
    // account does not clear another player's tutorial.
    auto finished = [closeGame = std::move(closeGame), clear = SignIn::WhileSamePlayer([] {
                                                           SignIn::CurrentPlayer().PendingSurrenderTutorial.reset();
                                                           SignInPersistence::UpdateIfSaved();
                                                       })]() mutable {
        if (SignIn::IsSignedIn()) {
            clear();
        }
        closeGame();
    };
    Message::CompletedSurrenderTutorialAsync(
        SignIn::AuthOpt(), IsMultiDay() ? kMultiDay : kSingleDay,
        WaitDialogVM::During(
            gameStack, "Finishing...", "SurrenderTutorial", [gameStack, finished](const Reply<>& reply) mutable {
                // Without a connection the player is told and the game still closes. Another error
                // throws, so `finished` is not reached.
                if (reply.Is(ErrorTypes::CouldNotConnect)) {
                    AlertVM::DoPopup(gameStack,
                                     "Quorvel could not connect to the Quorvel servers.  You may have to "
                                     "complete this again next time you connect.");
                } else {
                    reply.ThrowIfError();
                }
                finished();
            }));
}

}  // namespace quorvel::SurrenderTutorial
