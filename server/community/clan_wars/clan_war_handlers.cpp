#include "server/accounts/login_check.hpp"
#include "server/community/clan_wars/clan_wars.hpp"
#include "server/community/community_handlers.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/requests/clan_war_requests.hpp"

namespace quorvel::server {
namespace {

/// How often the seasons are brought up to date when nobody asks.
constexpr std::chrono::seconds kProcessInterval{15};

std::optional<PlayerIDType> Reader(Call& call, Transaction& db, const Auth& authOpt) {
    return authOpt ? std::optional(CheckLogin(call, db, authOpt).ID) : std::nullopt;
}

/// Reads with the viewer that the optional login names.
template <class F>
auto ReadAs(Call& call, const Auth& authOpt, F read) {
    return call.Server.Db.Read([&](Transaction& db) {
        ClanWars wars(call.Server, db, call.AfterCommit);
        return read(wars, Reader(call, db, authOpt));
    });
}

void ProcessNow(ServerCore& core) {
    core.WriteThenPush(
        [&](Transaction& db, AfterCommitActions& after) { ClanWars(core, db, after).Process(TimeZk::UtcNow(), true); });
}

}  // namespace

void AddClanWarHandlers(ServerCore& core) {
    HandlerTable& table = core.Handlers;
    table.OnRead(Message::GetClanWarsAsync, [](Guest& guest) {
        return std::optional(ClanWars(guest.Request.Server, guest.Db, guest.Request.AfterCommit).List());
    });
    table.OnOwn(Message::GetClanWarAsync, [](Call& call, const Auth& authOpt, std::optional<int> war) {
        return ReadAs(call, authOpt,
                      [&](ClanWars& wars, std::optional<PlayerIDType> viewer) { return wars.Get(war, viewer); });
    });
    table.OnOwn(Message::GetClanWarMapAsync, [](Call& call, const Auth& authOpt, int war) {
        return ReadAs(call, authOpt, [&](ClanWars& wars, std::optional<PlayerIDType>) { return wars.Map(war); });
    });
    table.OnOwn(Message::GetClanWarClanAsync, [](Call& call, const Auth& authOpt, int war, ClanIDType clan) {
        return ReadAs(call, authOpt,
                      [&](ClanWars& wars, std::optional<PlayerIDType>) { return wars.ClanGames(war, clan); });
    });
    table.OnOwn(Message::GetClanWarTimeslotAsync, [](Call& call, const Auth& authOpt, int timeslot) {
        return ReadAs(call, authOpt, [&](ClanWars& wars, std::optional<PlayerIDType> viewer) {
            return std::optional(wars.Timeslot(timeslot, viewer));
        });
    });
    table.On(Message::ClanWarTimeslotSignupAsync,
             [](Caller& who, int timeslot, const std::optional<TemplateIDType>& templateID) {
                 ClanWars(who.Request.Server, who.Db, who.Request.AfterCommit).Signup(who.ID, timeslot, templateID);
             });
    table.On(Message::UpdateClanWarAsync, [](Guest& guest) {
        ClanWars(guest.Request.Server, guest.Db, guest.Request.AfterCommit).Process(TimeZk::UtcNow(), true);
    });
    table.On(Message::ClanWarClaimAsync,
             [](Caller& who, const std::vector<int>& finalRanks,
                const Dictionary<int, std::vector<TerritoryIDType>>& territories, bool claimingReward) {
                 ClanWars(who.Request.Server, who.Db, who.Request.AfterCommit)
                     .Claim(who.ID, finalRanks, territories, claimingReward);
             });
    table.OnOwn(Message::ClanWarGetFinalRankInfoAsync, [](Call& call, const Auth& authOpt, int war, ClanIDType clan) {
        return ReadAs(call, authOpt, [&](ClanWars& wars, std::optional<PlayerIDType> viewer) {
            return wars.FinalRankInfo(war, clan, viewer);
        });
    });
    table.OnOwn(Message::ClanWarGetTerritoryInfoAsync,
                [](Call& call, const Auth& authOpt, int war, TerritoryIDType territory) {
                    return ReadAs(call, authOpt, [&](ClanWars& wars, std::optional<PlayerIDType> viewer) {
                        return wars.TerritoryInfo(war, territory, viewer);
                    });
                });
    // Anyone may follow a timeslot: what it pushes is what its page shows to everybody once it has started.
    core.Sockets.Allow(ClanWars::kTimeslotChannel,
                       [](Transaction&, std::optional<PlayerIDType>, const std::string& channel) {
                           return SocketHub::ChannelNumber(channel, ClanWars::kTimeslotChannel)
                                      ? std::optional<ErrorTypes>()
                                      : std::optional(ErrorTypes::PermissionDenied);
                       });
    core.Every(kProcessInterval, "The clan wars could not be brought up to date", [&core] { ProcessNow(core); });
}

}  // namespace quorvel::server
