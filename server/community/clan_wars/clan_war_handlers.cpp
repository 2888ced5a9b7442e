#include <memory>

#include "server/accounts/login_check.hpp"
#include "server/community/clan_wars/clan_wars.hpp"
#include "server/community/community_handlers.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/messaging/message_extras.hpp"
#include "shared/protocol/requests/clan_war_requests.hpp"

namespace quorvel::server {
namespace {

/// How often the seasons are brought up to date when nobody asks.
constexpr std::chrono::seconds kProcessInterval{15};

ClanWars Of(Visitor& who) {
    return ClanWars(who.Request.Server, who.Db, who.Request.AfterCommit);
}

/// Once the write is kept, this process reads the player's timeslot again.
void ForgetEligibilityOf(Caller& who, PlayerIDType player) {
    who.Request.AfterCommit.push_back([&core = who.Request.Server, player] {
        if (core.ForgetClanWarEligibility) {
            core.ForgetClanWarEligibility(player);
        }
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
    table.OnReadWithOptionalLogin(Message::GetClanWarAsync,
                                  [](Visitor& who, std::optional<int> war) { return Of(who).Get(war, who.ID); });
    table.OnReadWithOptionalLogin(Message::GetClanWarMapAsync, [](Visitor& who, int war) { return Of(who).Map(war); });
    table.OnReadWithOptionalLogin(Message::GetClanWarClanAsync,
                                  [](Visitor& who, int war, ClanIDType clan) { return Of(who).ClanGames(war, clan); });
    table.OnReadWithOptionalLogin(Message::GetClanWarTimeslotAsync, [](Visitor& who, int timeslot) {
        return std::optional(Of(who).Timeslot(timeslot, who.ID));
    });
    table.On(Message::ClanWarTimeslotSignupAsync,
             [](Caller& who, int timeslot, const std::optional<TemplateIDType>& templateID) {
                 ClanWars(who.Request.Server, who.Db, who.Request.AfterCommit).Signup(who.ID, timeslot, templateID);
                 ForgetEligibilityOf(who, who.ID);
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
    table.OnReadWithOptionalLogin(Message::ClanWarGetFinalRankInfoAsync, [](Visitor& who, int war, ClanIDType clan) {
        return Of(who).FinalRankInfo(war, clan, who.ID);
    });
    table.OnReadWithOptionalLogin(
        Message::ClanWarGetTerritoryInfoAsync,
        [](Visitor& who, int war, TerritoryIDType territory) { return Of(who).TerritoryInfo(war, territory, who.ID); });
    // Anyone may follow a timeslot: what it pushes is what its page shows to everybody once it has started.
    core.Sockets.Allow(ClanWars::kTimeslotChannel,
                       [](Transaction&, std::optional<PlayerIDType>, const std::string& channel) {
                           return SocketHub::ChannelNumber(channel, ClanWars::kTimeslotChannel)
                                      ? std::optional<ErrorTypes>()
                                      : std::optional(ErrorTypes::PermissionDenied);
                       });
    auto eligible = std::make_shared<ClanWarEligibility>(core);
    core.ForgetClanWarEligibility = ClanWarEligibility::Hook{eligible};
    core.ExtrasDown.emplace_back([eligible](const HandleMessageContext&, std::optional<PlayerIDType> signedIn,
                                            MessageExtrasDown& extras, bool untilCommit) {
        if (signedIn) {
            extras.EligibleForClanWarTimeslot = eligible->Of(*signedIn, !untilCommit);
        }
    });
    core.Every("clan wars", kProcessInterval, "The clan wars could not be brought up to date",
               [&core] { ProcessNow(core); });
}

}  // namespace quorvel::server
