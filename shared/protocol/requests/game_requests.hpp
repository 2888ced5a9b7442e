#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/game_message_types.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/games/end_game_records.hpp"
#include "shared/protocol/games/game_details.hpp"
#include "shared/protocol/games/latest_game_info.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"
#include "shared/protocol/requests/game_chat_requests.hpp"

namespace quorvel::Message {

// Loading a game and keeping it up to date.

/// Everything that opening a game needs.
inline constexpr Request<std::optional<GameLinksReturn>(Auth authOpt, GameIDType)> GetGameLinksAsync{
    MessageTypes::GetGameLinks, Routing::ByGame};

inline constexpr Request<std::optional<GameZk>(Auth authOpt, GameIDType)> GetGameDetailsAsync{
    MessageTypes::GetGameDetails, Routing::ByGame};

inline constexpr Request<std::optional<GameSettings>(GameIDType)> GetGameSettingsAsync{MessageTypes::GetGameSettings,
                                                                                       Routing::ByGame};

/// Fetches the chat beyond the ids seen, or the rest of the game, or both.
inline constexpr Request<std::optional<GameDetailsAndChat>(
    Auth, GameIDType, bool getChat, bool getNonChat, std::int64_t highestPublicChatIDSeen,
    std::int64_t highestTeamChatIDSeen, bool getPlayerReferences, std::optional<PrivateChatViews> pmChatViews)>
    GameRefreshAsync{MessageTypes::GameRefresh, Routing::ByGame};

inline constexpr Request<std::optional<LatestGameInfo>(Auth, GameIDType)> GetLatestGameInfoAuthenticatedAsync{
    MessageTypes::GetLatestGameInfoAuthenticated, Routing::ByGame};

inline constexpr OneWayRequest<void(Auth, GameIDType, int turnNumber)> RegisterTurnWatchedAsync{
    MessageTypes::RegisterTurnWatched, Routing::ByGame};

/// From a mod's client code to its server code. The payload and the result are mod tables in their text form.
inline constexpr Request<std::optional<std::string>(Auth authOpt, GameIDType, ModIDType, bool useMods,
                                                    std::string payload)>
    GameCustomMessageAsync{MessageTypes::GameCustomMessage, Routing::ByGame};

inline constexpr Request<std::optional<EndGameWindowData>(Auth, GameIDType)> GetEndGameWindowDataAsync{
    MessageTypes::GetEndGameWindowData, Routing::ByGame};

/// The same for a single-player game; the template is given for a level.
inline constexpr Request<std::optional<EndGameWindowDataSPE>(Auth, MapIDType,
                                                             std::optional<TemplateIDType> templateIDOpt)>
    GetEndGameWindowDataSPEAsync{MessageTypes::GetEndGameWindowDataSPE};

}  // namespace quorvel::Message
