#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the mods. The numbers are part of the protocol; a new one takes a number no feature uses.

inline constexpr MessageType CreateMod{236};
inline constexpr MessageType ChangeModState{237};
inline constexpr MessageType DeleteMod{238};
inline constexpr MessageType RenameMod{239};
inline constexpr MessageType RefreshModFromGithub{240};
inline constexpr MessageType GetModInfos{241};
inline constexpr MessageType GetMyModDetails{242};
inline constexpr MessageType GetModsByID{243};
inline constexpr MessageType GetModReports{244};
inline constexpr MessageType DeleteModReport{245};
inline constexpr MessageType DeleteAllModReports{246};
inline constexpr MessageType UploadDevelopmentMod{320};
inline constexpr MessageType PublishMod{330};

inline constexpr auto kModTypes =
    ListMessageTypes<CreateMod, ChangeModState, DeleteMod, RenameMod, RefreshModFromGithub, GetModInfos,
                     GetMyModDetails, GetModsByID, GetModReports, DeleteModReport, DeleteAllModReports,
                     UploadDevelopmentMod, PublishMod>();

}  // namespace quorvel::MessageTypes
