#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the single-player levels. The numbers are part of the protocol; a new one takes a number no feature
// uses.

inline constexpr MessageType GetRecentlyPlayedLevels{130};
inline constexpr MessageType GetLikedLevels{131};
inline constexpr MessageType GetFullLevels{133};
inline constexpr MessageType MakeLevelPublic{135};
inline constexpr MessageType RetireLevel{136};
inline constexpr MessageType TestMakePublicSettings{137};
inline constexpr MessageType CreateLevelCopy{138};
inline constexpr MessageType GetSPEData{141};
inline constexpr MessageType MigrateSPEData{142};
inline constexpr MessageType RecordSPE{143};
inline constexpr MessageType RecordSPESave{144};
inline constexpr MessageType SkipLevel{145};
inline constexpr MessageType LikeLevel{146};
inline constexpr MessageType GetSavedGame{147};
inline constexpr MessageType GetLevelDetails{148};
inline constexpr MessageType GetLevels{149};
inline constexpr MessageType GetRandomLevel{150};

inline constexpr auto kLevelTypes =
    ListMessageTypes<GetRecentlyPlayedLevels, GetLikedLevels, GetFullLevels, MakeLevelPublic, RetireLevel,
                     TestMakePublicSettings, CreateLevelCopy, GetSPEData, MigrateSPEData, RecordSPE, RecordSPESave,
                     SkipLevel, LikeLevel, GetSavedGame, GetLevelDetails, GetLevels, GetRandomLevel>();

}  // namespace quorvel::MessageTypes
