#pragma once

#include <optional>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/clan_war_message_types.hpp"
#include "shared/protocol/clans/clan_war.hpp"
#include "shared/protocol/clans/clan_war_replies.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"

namespace quorvel::Message {

inline constexpr Request<std::optional<std::vector<ClanWarInfo>>()> GetClanWarsAsync{MessageTypes::GetClanWars};

/// Without an id it asks for the current season.
inline constexpr Request<std::optional<GetClanWarReturn>(Auth authOpt, std::optional<int> clanWarID)> GetClanWarAsync{
    MessageTypes::GetClanWar};

inline constexpr Request<std::optional<GetClanWarMapReturn>(Auth authOpt, int clanWarID)> GetClanWarMapAsync{
    MessageTypes::GetClanWarMap};

inline constexpr Request<std::optional<GetClanWarClanReturn>(Auth authOpt, int clanWarID, ClanIDType)>
    GetClanWarClanAsync{MessageTypes::GetClanWarClan};

inline constexpr Request<std::optional<GetClanWarTimeslotReturn>(Auth authOpt, int timeslotID)> GetClanWarTimeslotAsync{
    MessageTypes::GetClanWarTimeslot};

/// Without a template it withdraws the player.
inline constexpr Request<void(Auth, int timeslotID, std::optional<TemplateIDType> templateIDOpt)>
    ClanWarTimeslotSignupAsync{MessageTypes::ClanWarTimeslotSignup};

/// Prods the server about a season whose update is overdue.
inline constexpr Request<void()> UpdateClanWarAsync{MessageTypes::UpdateClanWar};

/// Acknowledges final ranks and territories, both by season, and with `claimingReward` collects their rewards.
inline constexpr Request<void(Auth, std::vector<int> clanWarIDFinalRank,
                              Dictionary<int, std::vector<TerritoryIDType>> territories, bool claimingReward)>
    ClanWarClaimAsync{MessageTypes::ClanWarClaim};

inline constexpr Request<std::optional<ClanWarFinalRankInfo>(Auth authOpt, int clanWarID, ClanIDType)>
    ClanWarGetFinalRankInfoAsync{MessageTypes::ClanWarGetFinalRankInfo};

inline constexpr Request<std::optional<ClanWarTerritoryInfo>(Auth authOpt, int clanWarID, TerritoryIDType)>
    ClanWarGetTerritoryInfoAsync{MessageTypes::ClanWarGetTerritoryInfo};

}  // namespace quorvel::Message
