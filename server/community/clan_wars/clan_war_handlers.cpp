#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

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

/// Which timeslot each signed-in player may sign up for, as every reply to them says, kept so that the menu's "slot
/// open" follows the season without a read of the war's tables for every request. What is kept holds until a change
/// of it is kept here (`ServerCore::ForgetClanWarEligibility`): the open timeslot, or the player's sign-up or clan.
/// Processes that share a database hear none of each other's changes, so there it is read again a minute on at most.
class EligibleTimeslots {
public:
    explicit EligibleTimeslots(ServerCore& core) : _core(core) {}

    /// `readNow` is false where the reply is made at a commit, on the store's own thread, which must not wait for a
    /// read: what is known then serves, or nothing is said until the next reply.
    std::optional<int> Of(PlayerIDType player, bool readNow) {
        const DateTime now = TimeZk::UtcNow();
        std::uint64_t generation = 0;
        {
            std::scoped_lock lock(_mutex);
            generation = _generation;
            if (const auto known = _known.find(player);
                known != _known.end() && (!known->second.Until || *known->second.Until > now || !readNow)) {
                return known->second.Timeslot;
            }
        }
        if (!readNow) {
            return std::nullopt;
        }
        const std::optional<int> timeslot = _core.Db.ReadLatest([&](Transaction& db) {
            AfterCommitActions none;
            return ClanWars(_core, db, none).EligibleTimeslot(player);
        });
        std::scoped_lock lock(_mutex);
        // A change kept while it was read may have come after the read's view: the next reply reads again.
        if (generation != _generation) {
            return timeslot;
        }
        if (_known.size() >= kMostKnown) {
            std::erase_if(_known, [&](const auto& entry) { return entry.second.Until && *entry.second.Until <= now; });
            if (_known.size() >= kMostKnown) {
                _known.clear();
            }
        }
        _known[player] = {.Timeslot = timeslot,
                          .Until = _core.Db.OnPostgres() ? std::optional(now + kKeptElsewhereFor) : std::nullopt};
        return timeslot;
    }

    /// Forgets one player's, or everyone's.
    void Forget(std::optional<PlayerIDType> player) {
        std::scoped_lock lock(_mutex);
        ++_generation;
        if (player) {
            _known.erase(*player);
        } else {
            _known.clear();
        }
    }

private:
    struct Known {
        std::optional<int> Timeslot;
        /// Only where other processes may change it unheard.
        std::optional<DateTime> Until;
    };
    static constexpr std::size_t kMostKnown = 100'000;
    static inline const TimeSpan kKeptElsewhereFor = TimeSpan::FromMinutes(1);

    ServerCore& _core;
    std::mutex _mutex;
    std::map<PlayerIDType, Known> _known;
    std::uint64_t _generation = 0;
};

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
    auto eligible = std::make_shared<EligibleTimeslots>(core);
    core.ForgetClanWarEligibility = [eligible](std::optional<PlayerIDType> player) { eligible->Forget(player); };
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
