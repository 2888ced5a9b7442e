#pragma once

#include <optional>
#include <string>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/report_message_types.hpp"
#include "shared/protocol/community/feedback.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/message_extras.hpp"
#include "shared/protocol/messaging/request.hpp"

namespace quorvel::Message {

// What the client tells the server about itself. No report may quote a frame or a login record.

/// `source` is the platform's name. Reports are grouped by everything but `nonBucketedInfo`.
inline constexpr Request<void(std::optional<std::string> email, std::string message, std::string stackTrace,
                              std::optional<GameIDType>, std::string nonBucketedInfo, std::string source,
                              std::string zkVersion)>
    ReportClientExceptionAsync{MessageTypes::ReportClientException};

inline constexpr Request<void(Auth, std::optional<GameIDType>, ModIDType, std::string message, std::string log)>
    ReportModFailureAsync{MessageTypes::ReportModFailure};

inline constexpr Request<void(std::optional<std::string> replyToEmail, std::optional<PlayerIDType>, Platform clientType,
                              std::string browserOrDevice, std::string message,
                              std::optional<std::string> nonBucketedInfoOpt)>
    ReportBugAsync{MessageTypes::ReportBug};

/// A player tells the server's operator of another player: of their conduct in general, in a game that both play, or
/// in a post (a thread and the post's number in it) that the reporter can read.
inline constexpr Request<void(Auth, PlayerIDType reported, std::optional<GameIDType>, std::optional<DiscussionIDType>,
                              std::optional<int> post, std::string reason)>
    ReportPlayerAsync{MessageTypes::ReportPlayer};

/// How the prompt to rate the app ended.
inline constexpr OneWayRequest<void(Auth, Platform, RatingAskResult, std::optional<int> stars)> RatingAskAsync{
    MessageTypes::RatingAsk};

/// A page hit. The result is a command for the client: "Stop" or "StartIdle".
inline constexpr Request<std::optional<std::string>(PlayerIDType, std::string page)> AnalyticsAsync{
    MessageTypes::Analytics};

/// The same while signed out.
inline constexpr Request<std::optional<std::string>(std::string clientID, std::string page)> AnalyticsAnonAsync{
    MessageTypes::AnalyticsAnon};

/// An advert was shown (1), failed to show (0) or was blocked (-1). Its kind passes through `ZkEncoding::Obfuscate`.
inline constexpr OneWayRequest<void(Auth, std::string idEncoded, int indicator)> PalaAsync{MessageTypes::Pala};

}  // namespace quorvel::Message
