#pragma once

#include <optional>
#include <string>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/quickmatch_message_types.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"
#include "shared/protocol/quickmatch/quickmatch.hpp"
#include "shared/protocol/quickmatch/quickmatch_records.hpp"

namespace quorvel::Message {

inline constexpr Request<std::optional<GetQuickmatchSettingsReturn>(Auth)> GetQuickmatchSettingsAsync{
    MessageTypes::GetQuickmatchSettings};

inline constexpr Request<void(Auth, int mdGamesAtOnce, int minCoins, int maxCoins,
                              Dictionary<TemplateIDType, QuickmatchPlayerTemplateSetting> templatesDesired)>
    SetQuickmatchSettingsAsync{MessageTypes::SetQuickmatchSettings};

inline constexpr Request<std::optional<GetQuickmatchTemplatesReturn>(Auth authOpt, bool withRankOnly)>
    GetQuickmatchTemplatesAsync{MessageTypes::GetQuickmatchTemplates};

inline constexpr Request<std::optional<GetQuickmatchTemplateVotesReturn>(Auth, TemplateIDType)>
    GetQuickmatchTemplateVotesAsync{MessageTypes::GetQuickmatchTemplateVotes};

inline constexpr Request<TemplateIDType(Auth, TemplateIDType)> ProposeQuickmatchTemplateAsync{
    MessageTypes::ProposeQuickmatchTemplate};

inline constexpr Request<void(Auth, TemplateIDType, int numVotes)> SetQuickmatchTemplateVotesAsync{
    MessageTypes::SetQuickmatchTemplateVotes};

/// Asks for a real-time game. The result is a game to open, or a request to wait on.
inline constexpr Request<std::optional<QuickmatchRTRequestReturn>(Auth)> QuickmatchRTRequestAsync{
    MessageTypes::QuickmatchRTRequest};

/// The same for the game of an Idle arena.
inline constexpr Request<std::optional<QuickmatchRTRequestReturn>(Auth, TemplateIDType)> KelvArenaRequestAsync{
    MessageTypes::KelvArenaRequest};

/// The result is the game, once the match has been made.
inline constexpr Request<std::optional<GameIDType>(Auth, int requestID)> QuickmatchRTStillWaitingAsync{
    MessageTypes::QuickmatchRTStillWaiting};

/// A game in the result means that it was too late to cancel.
inline constexpr Request<std::optional<GameIDType>(Auth, int requestID)> QuickmatchRTCancelAsync{
    MessageTypes::QuickmatchRTCancel};

/// The category is one of `QuickmatchRatingCategory`.
inline constexpr Request<std::optional<QuickmatchLeaderboard>(std::string category, int offset, int numPerPage)>
    GetQuickmatchLeaderboardsAsync{MessageTypes::GetQuickmatchLeaderboards};

}  // namespace quorvel::Message
