#pragma once

#include <optional>
#include <string>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"
#include "shared/protocol/quickmatch/quickmatch.hpp"
#include "shared/protocol/quickmatch/quickmatch_records.hpp"

namespace quorvel::Message {

inline constexpr Request<std::optional<GetQuickmatchSettingsReturn>(Auth)> GetQuickmatchSettingsAsync{
    MessageType::GetQuickmatchSettings};

inline constexpr Request<void(Auth, int mdGamesAtOnce, int minCoins, int maxCoins,
                              Dictionary<TemplateIDType, QuickmatchPlayerTemplateSetting> templatesDesired)>
    SetQuickmatchSettingsAsync{MessageType::SetQuickmatchSettings};

inline constexpr Request<std::optional<GetQuickmatchTemplatesReturn>(Auth authOpt, bool withRankOnly)>
    GetQuickmatchTemplatesAsync{MessageType::GetQuickmatchTemplates};

inline constexpr Request<std::optional<GetQuickmatchTemplateVotesReturn>(Auth, TemplateIDType)>
    GetQuickmatchTemplateVotesAsync{MessageType::GetQuickmatchTemplateVotes};

inline constexpr Request<TemplateIDType(Auth, TemplateIDType)> ProposeQuickmatchTemplateAsync{
    MessageType::ProposeQuickmatchTemplate};

inline constexpr Request<void(Auth, TemplateIDType, int numVotes)> SetQuickmatchTemplateVotesAsync{
    MessageType::SetQuickmatchTemplateVotes};

/// Asks for a real-time game. The result is a game to open, or a request to wait on.
inline constexpr Request<std::optional<QuickmatchRTRequestReturn>(Auth)> QuickmatchRTRequestAsync{
    MessageType::QuickmatchRTRequest};

/// The same for the game of an Idle arena.
inline constexpr Request<std::optional<QuickmatchRTRequestReturn>(Auth, TemplateIDType)> KelvArenaRequestAsync{
    MessageType::KelvArenaRequest};

/// The result is the game, once the match has been made.
inline constexpr Request<std::optional<GameIDType>(Auth, int requestID)> QuickmatchRTStillWaitingAsync{
    MessageType::QuickmatchRTStillWaiting};

/// A game in the result means that it was too late to cancel.
inline constexpr Request<std::optional<GameIDType>(Auth, int requestID)> QuickmatchRTCancelAsync{
    MessageType::QuickmatchRTCancel};

/// The category is one of `QuickmatchRatingCategory`.
inline constexpr Request<std::optional<QuickmatchLeaderboard>(std::string category, int offset, int numPerPage)>
    GetQuickmatchLeaderboardsAsync{MessageType::GetQuickmatchLeaderboards};

}  // namespace quorvel::Message
