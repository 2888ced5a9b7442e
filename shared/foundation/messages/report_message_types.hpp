#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the reports of players, bugs and crashes. The numbers are part of the protocol; a new one takes a
// number no feature uses.

inline constexpr MessageType ReportClientException{84};
inline constexpr MessageType ReportModFailure{85};
inline constexpr MessageType ReportPlayer{152};
inline constexpr MessageType Pala{153};
inline constexpr MessageType ReportBug{173};
inline constexpr MessageType RatingAsk{262};
inline constexpr MessageType Analytics{263};
inline constexpr MessageType AnalyticsAnon{264};

inline constexpr auto kReportTypes = ListMessageTypes<ReportClientException, ReportModFailure, ReportPlayer, Pala,
                                                      ReportBug, RatingAsk, Analytics, AnalyticsAnon>();

}  // namespace quorvel::MessageTypes
