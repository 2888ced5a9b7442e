#include "server/ladders/ladder_handlers.hpp"

#include "server/accounts/login_check.hpp"
#include "server/ladders/ladders.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "shared/protocol/requests/ladder_requests.hpp"

namespace quorvel::server {
namespace {

/// How often the teams waiting for ladder games are paired, beside whenever one joins.
constexpr std::chrono::seconds kPairingInterval{60};

}  // namespace

void MakeLadderGames(ServerCore& core) {
    core.WriteThenPush([&](Transaction& db, AfterCommitActions& after) {
        for (const Ladder& ladder : Ladder::All()) {
            Ladders(db).MakeGames(core, after, ladder.ID());
        }
    });
}

void AddLadderHandlers(ServerCore& core) {
    Ladders::DefineBuiltInTemplates(core);
    core.Every("ladder pairing", kPairingInterval, "No ladder games could be made", [&core] { MakeLadderGames(core); });
    HandlerTable& table = core.Handlers;
    table.OnOwn(Message::GetLadderAsync, [](Call& call, const Auth& authOpt, LadderIDType ladder) {
        return call.Server.Db.Read([&](Transaction& db) {
            const std::optional<PlayerIDType> reader =
                authOpt ? std::optional(CheckLogin(call, db, authOpt).ID) : std::nullopt;
            return std::optional(Ladders(db).Page(ladder, reader));
        });
    });
    table.On(Message::JoinLadderAsync, [](Caller& who, LadderIDType ladder, int gamesAtOnce) {
        Ladders(who.Db).Join(who.ID, ladder, gamesAtOnce);
        Ladders(who.Db).MakeGames(who.Request.Server, who.Request.AfterCommit, ladder);
    });
    table.On(Message::LeaveLadderAsync,
             [](Caller& who, LadderIDType ladder) { Ladders(who.Db).Leave(who.ID, ladder); });
}

}  // namespace quorvel::server
