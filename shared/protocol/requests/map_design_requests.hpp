#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/map_design_message_types.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/map/map_family.hpp"
#include "shared/protocol/map_design/map_design_metadata.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"

namespace quorvel::Message {

// The map designer's requests. A family groups the versions of one map, and a vision travels here as SVG text.

inline constexpr Request<std::optional<MapFamily>(Auth, std::string name, std::string description,
                                                  std::string initialVision)>
    CreateMapFamilyAsync{MessageTypes::CreateMapFamily};

inline constexpr Request<void(Auth, MapFamilyIDType, std::string name, std::string description)> UpdateMapFamilyAsync{
    MessageTypes::UpdateMapFamily};

/// The player level that it takes to create games on the family's maps.
inline constexpr Request<void(Auth, MapFamilyIDType, int unlockLevel)> UpdateMapFamilyUnlockLevelAsync{
    MessageTypes::UpdateMapFamilyUnlockLevel};

/// How many maps each player level unlocks, indexed by level.
inline constexpr Request<std::optional<std::vector<int>>()> GetMapUnlockLevelCountsAsync{
    MessageTypes::GetMapUnlockLevelCounts};

inline constexpr Request<void(Auth, MapFamilyIDType)> DeleteMapFamilyAsync{MessageTypes::DeleteMapFamily};

inline constexpr Request<std::optional<std::vector<MapFamily>>(Auth)> GetMyMapFamiliesAsync{
    MessageTypes::GetMyMapFamilies};

inline constexpr Request<std::optional<std::vector<MapDetails>>(Auth, MapFamilyIDType)> GetMapsInFamilyAsync{
    MessageTypes::GetMapsInFamily};

inline constexpr Request<void(Auth, MapFamilyIDType)> AcknowledgeMapRejectionTextAsync{
    MessageTypes::AcknowledgeMapRejectionText};

inline constexpr Request<void(Auth, MapDetails, std::optional<MapDesignMetadata>)> UpdateMapDetailsAsync{
    MessageTypes::UpdateMapDetails};

inline constexpr Request<void(Auth, MapIDType, std::string newVision)> UploadVisionAsync{MessageTypes::UploadVision};

inline constexpr Request<std::optional<std::string>(Auth, MapIDType)> DownloadVisionAsync{MessageTypes::DownloadVision};

inline constexpr Request<void(Auth, MapIDType, MapState newState)> ChangeMapModeAsync{MessageTypes::ChangeMapMode};

/// A reviewer sends a version that asks to be made public back to development, with a note for its designer.
inline constexpr Request<void(Auth, MapIDType, std::string note)> SendMapBackAsync{MessageTypes::SendMapBack};

/// Changes the map's version label.
inline constexpr Request<void(Auth, MapIDType, std::string newVersion)> ChangeMapVersionAsync{
    MessageTypes::ChangeMapVersion};

inline constexpr Request<MapIDType(Auth, MapIDType, std::string newVersion)> DuplicateMapAsync{
    MessageTypes::DuplicateMap};

inline constexpr Request<void(Auth, MapIDType)> DeleteMapAsync{MessageTypes::DeleteMap};

inline constexpr Request<std::optional<MapDesignMetadata>(Auth, MapIDType)> GetMapDesignMetadataAsync{
    MessageTypes::GetMapDesignMetadata};

/// A missing image keeps its place as an empty one.
inline constexpr Request<std::optional<std::vector<Bytes>>(Auth, MapIDType)> GetMapBackgroundImageAsync{
    MessageTypes::GetMapBackgroundImage};

}  // namespace quorvel::Message
