#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the quick-match. The numbers are part of the protocol; a new one takes a number no feature uses.

inline constexpr MessageType GetQuickmatchSettings{249};
inline constexpr MessageType SetQuickmatchSettings{250};
inline constexpr MessageType GetQuickmatchTemplates{252};
inline constexpr MessageType GetQuickmatchTemplateVotes{253};
inline constexpr MessageType ProposeQuickmatchTemplate{254};
inline constexpr MessageType SetQuickmatchTemplateVotes{255};
inline constexpr MessageType QuickmatchRTRequest{256};
inline constexpr MessageType KelvArenaRequest{257};
inline constexpr MessageType QuickmatchRTStillWaiting{258};
inline constexpr MessageType QuickmatchRTCancel{259};
inline constexpr MessageType GetQuickmatchLeaderboards{260};

inline constexpr auto kQuickmatchTypes =
    ListMessageTypes<GetQuickmatchSettings, SetQuickmatchSettings, GetQuickmatchTemplates, GetQuickmatchTemplateVotes,
                     ProposeQuickmatchTemplate, SetQuickmatchTemplateVotes, QuickmatchRTRequest, KelvArenaRequest,
                     QuickmatchRTStillWaiting, QuickmatchRTCancel, GetQuickmatchLeaderboards>();

}  // namespace quorvel::MessageTypes
