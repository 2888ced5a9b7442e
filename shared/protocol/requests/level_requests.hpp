#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/level_message_types.hpp"
#include "shared/protocol/levels/level_records.hpp"
#include "shared/protocol/levels/level_replies.hpp"
#include "shared/protocol/levels/level_results.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"

namespace quorvel::Message {

// Browsing the community's levels.

inline constexpr Request<std::optional<LevelInfos>(Auth authOpt, LevelsSort, int offset, int limit)> GetLevelsAsync{
    MessageTypes::GetLevels};

inline constexpr Request<std::optional<std::vector<LevelInfo>>(Auth)> GetRecentlyPlayedLevelsAsync{
    MessageTypes::GetRecentlyPlayedLevels};

inline constexpr Request<std::optional<std::vector<LevelInfo>>(Auth)> GetLikedLevelsAsync{MessageTypes::GetLikedLevels};

/// A success without an id means that there is no level to offer.
inline constexpr Request<std::optional<TemplateIDType>(Auth)> GetRandomLevelAsync{MessageTypes::GetRandomLevel};

inline constexpr Request<std::optional<LevelDetails>(Auth authOpt, TemplateIDType levelID)> GetLevelDetailsAsync{
    MessageTypes::GetLevelDetails};

/// The levels' templates and maps.
inline constexpr Request<std::optional<GetFullLevelsReturn>(std::vector<TemplateIDType> levelIDs)> GetFullLevelsAsync{
    MessageTypes::GetFullLevels};

inline constexpr Request<void(Auth, TemplateIDType, bool like)> LikeLevelAsync{MessageTypes::LikeLevel};

// Publishing. `saveBody` is the body of a saved game: a new game of the level for the test, and then the game in which
// the author has won it.

inline constexpr Request<void(Auth, TemplateIDType levelID, std::string saveBody)> TestMakePublicSettingsAsync{
    MessageTypes::TestMakePublicSettings};

inline constexpr Request<void(Auth, TemplateIDType levelID, std::string saveBody)> MakeLevelPublicAsync{
    MessageTypes::MakeLevelPublic};

inline constexpr Request<void(Auth, TemplateIDType levelID)> RetireLevelAsync{MessageTypes::RetireLevel};

/// Makes a new draft of a published level.
inline constexpr Request<TemplateIDType(Auth, TemplateIDType publicLevelID)> CreateLevelCopyAsync{
    MessageTypes::CreateLevelCopy};

// The player's progress.

/// Without a list it reads the results of every level.
inline constexpr Request<std::optional<GetSPEDataReturn>(Auth,
                                                         std::optional<std::vector<TemplateIDType>> templateIDsOpt)>
    GetSPEDataAsync{MessageTypes::GetSPEData};

/// Uploads results that were kept on the device.
inline constexpr Request<void(Auth, SPEData newData, bool merge)> MigrateSPEDataAsync{MessageTypes::MigrateSPEData};

inline constexpr Request<std::optional<RecordSPEReturn>(Auth, TemplateIDType, int numTurns, RecordSPEType,
                                                        std::optional<std::string> gameTokenOpt)>
    RecordSPEAsync{MessageTypes::RecordSPE};

/// Follows a `RecordSPEAsync` whose reply asks for the game itself.
inline constexpr Request<void(Auth, TemplateIDType, bool isWin, int numTurns, std::string saveBody)> RecordSPESaveAsync{
    MessageTypes::RecordSPESave};

inline constexpr Request<void(Auth, TemplateIDType)> SkipLevelAsync{MessageTypes::SkipLevel};

/// The body of a game that `RecordSPESaveAsync` stored.
inline constexpr Request<std::optional<std::string>(Auth, int savedGameID)> GetSavedGameAsync{
    MessageTypes::GetSavedGame};

}  // namespace quorvel::Message
