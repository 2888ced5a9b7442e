#include <memory>

#include <fmt/format.h>

#include "server/accounts/login_check.hpp"
#include "server/idle/battles/kelv_battles.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/requests/idle_requests.hpp"

namespace quorvel::server {
namespace {

/// How often the battles are brought up to date.
constexpr std::chrono::seconds kProcessInterval{1};

KelvBattles Battles(Caller& who) {
    return KelvBattles(who.Request.Server, who.Db, who.Request.AfterCommit);
}

/// Joining, waiting and attacking need the socket on which the battle's pushes arrive.
void RequireSocket(const Call& call) {
    Require(call.From.Socket != nullptr, ErrorTypes::SocketOnly);
}

}  // namespace

void AddIdleBattleHandlers(ServerCore& core) {
    HandlerTable& table = core.Handlers;
    auto levels = std::make_shared<const std::vector<KelvBattleLevel>>(ReadKelvBattleLevels(core.Options.FileRoots));
    core.Log("{} Idle battle levels", levels->size());

    table.On(Message::KelvBattleCheckAsync, [levels](Caller& who) { return Battles(who).Check(*levels); });
    table.On(Message::KelvBattleJoinAsync, [](Caller& who, int battleID, const Bytes& player) {
        RequireSocket(who.Request);
        Battles(who).Join(who.ID, battleID, player);
    });
    table.On(Message::KelvBattleLeaveAsync, [](Caller& who, int battleID) { Battles(who).Leave(who.ID, battleID); });
    table.OnReadWithOptionalLogin(Message::KelvBattleWaitingForStartAsync, [](Visitor& who, int battleID) {
        RequireSocket(who.Request);
        return std::optional(KelvBattles(who.Request.Server, who.Db, who.Request.AfterCommit).Waiting(battleID));
    });
    table.On(Message::KelvBattleUpdateAsync,
             [](Caller& who, int battleID, const std::optional<Bytes>& update, const std::optional<Bytes>& session,
                bool needsRank) { Battles(who).Update(who.ID, battleID, update, session, needsRank); });
    table.On(Message::KelvBattleAttackAsync,
             [](Caller& who, int battleID, KelvBattleAttack attack, PlayerIDType target) {
                 if (who.Request.From.Socket) {
                     Battles(who).Attack(who.ID, battleID, attack, target);
                 }
             });
    table.On(Message::KelvBattleAckAttackAsync, [](Caller& who, int battleID, const std::string& attackID) {
        Battles(who).AckAttack(who.ID, battleID, attackID);
    });

    // A battle's channel is followed from before joining it, so any signed-in player may hear a battle that exists;
    // what it carries is what the battle's screens show to everyone in it.
    core.Sockets.Allow(KelvBattles::kChannel,
                       [&core](Transaction& db, std::optional<PlayerIDType> player, const std::string& channel) {
                           if (!player) {
                               return std::optional(ErrorTypes::PermissionDenied);
                           }
                           const std::optional<int> id = SocketHub::ChannelNumber(channel, KelvBattles::kChannel);
                           AfterCommitActions none;
                           if (!id || !KelvBattles(core, db, none).Exists(*id)) {
                               return std::optional(ErrorTypes::KelvBattleKeyNotFound);
                           }
                           return std::optional<ErrorTypes>();
                       });
    core.Every("idle battles", kProcessInterval, "The Idle battles could not be brought up to date",
               [&core] { ProcessKelvBattles(core, TimeZk::UtcNow()); });
}

}  // namespace quorvel::server
