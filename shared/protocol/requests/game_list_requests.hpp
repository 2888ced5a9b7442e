#pragma once

#include <optional>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/game_list_message_types.hpp"
#include "shared/protocol/games/game_lists.hpp"
#include "shared/protocol/games/list_filters.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"

namespace quorvel::Message {

/// `offset` counts the games before the page; `setAsDefault` has the server remember the filter.
inline constexpr Request<std::optional<MyGamesReturn>(Auth, MyGamesFilters, bool setAsDefault, int offset,
                                                      bool noArchive, bool getOpenTournament)>
    GetMyGamesAsync{MessageTypes::GetMyGames};

inline constexpr Request<std::optional<GetOpenGamesResult>(Auth)> GetOpenGamesAsync{MessageTypes::GetOpenGames};

/// The player's real-time games on the template.
inline constexpr Request<std::optional<std::vector<GameIDType>>(Auth, TemplateIDType)> GetRTGamesOnTemplateAsync{
    MessageTypes::GetRTGamesOnTemplate};

}  // namespace quorvel::Message
