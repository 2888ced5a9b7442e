#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the templates. The numbers are part of the protocol; a new one takes a number no feature uses.

inline constexpr MessageType CreateTemplate{126};
inline constexpr MessageType UpdateTemplate{127};
inline constexpr MessageType GetTemplates{128};
inline constexpr MessageType GetTemplatesByID{129};
inline constexpr MessageType GetTemplate{132};
inline constexpr MessageType DeleteTemplate{134};

inline constexpr auto kTemplateTypes =
    ListMessageTypes<CreateTemplate, UpdateTemplate, GetTemplates, GetTemplatesByID, GetTemplate, DeleteTemplate>();

}  // namespace quorvel::MessageTypes
