#pragma once

#include <optional>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/template_message_types.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/settings/game_template_info.hpp"
#include "shared/protocol/games/list_filters.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"

namespace quorvel::Message {

// A single-player level is stored as a template, so these requests serve levels too.

inline constexpr Request<TemplateIDType(Auth, GameTemplate)> CreateTemplateAsync{MessageTypes::CreateTemplate};

/// Replaces the stored template that has this one's id.
inline constexpr Request<void(Auth, GameTemplate)> UpdateTemplateAsync{MessageTypes::UpdateTemplate};

inline constexpr Request<void(Auth, TemplateIDType)> DeleteTemplateAsync{MessageTypes::DeleteTemplate};

inline constexpr Request<std::optional<GameTemplate>(TemplateIDType, bool speLevel)> GetTemplateAsync{
    MessageTypes::GetTemplate};

inline constexpr Request<std::optional<std::vector<GameTemplateInfo>>(Auth, GetTemplatesType)> GetTemplatesAsync{
    MessageTypes::GetTemplates};

inline constexpr Request<std::optional<std::vector<GameTemplateInfo>>(Auth, std::vector<TemplateIDType> ids)>
    GetTemplatesByIDAsync{MessageTypes::GetTemplatesByID};

}  // namespace quorvel::Message
