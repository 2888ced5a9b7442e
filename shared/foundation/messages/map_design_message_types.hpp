#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the map designer. The numbers are part of the protocol; a new one takes a number no feature uses.

inline constexpr MessageType UpdateMapDetails{100};
inline constexpr MessageType UploadVision{101};
inline constexpr MessageType DownloadVision{102};
inline constexpr MessageType ChangeMapMode{103};
inline constexpr MessageType CreateMap{104};
inline constexpr MessageType DuplicateMap{107};
inline constexpr MessageType DeleteMap{108};
inline constexpr MessageType CreateMapFamily{109};
inline constexpr MessageType UpdateMapFamily{110};
inline constexpr MessageType UpdateMapFamilyUnlockLevel{111};
inline constexpr MessageType GetMapUnlockLevelCounts{112};
inline constexpr MessageType ChangeMapVersion{113};
inline constexpr MessageType DeleteMapFamily{114};
inline constexpr MessageType GetMyMapFamilies{115};
inline constexpr MessageType GetMapsInFamily{116};
inline constexpr MessageType AcknowledgeMapRejectionText{119};
inline constexpr MessageType EnableMapDevelopment{120};
inline constexpr MessageType GetMapDesignMetadata{121};
inline constexpr MessageType GetMapBackgroundImage{122};
inline constexpr MessageType SendMapBack{332};

inline constexpr auto kMapDesignTypes =
    ListMessageTypes<UpdateMapDetails, UploadVision, DownloadVision, ChangeMapMode, CreateMap, DuplicateMap, DeleteMap,
                     CreateMapFamily, UpdateMapFamily, UpdateMapFamilyUnlockLevel, GetMapUnlockLevelCounts,
                     ChangeMapVersion, DeleteMapFamily, GetMyMapFamilies, GetMapsInFamily, AcknowledgeMapRejectionText,
                     EnableMapDevelopment, GetMapDesignMetadata, GetMapBackgroundImage, SendMapBack>();

}  // namespace quorvel::MessageTypes
