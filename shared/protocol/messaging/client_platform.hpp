#pragma once

#include <string_view>

#include "shared/protocol/messaging/message_extras.hpp"

namespace quorvel::ZkUtility {

/// The kind of client that is running; `Unknown` until start-up has set it.
Platform ClientPlatform();
void SetClientPlatform(Platform platform);

/// Its name, as error reports and announcement flags spell it.
std::string_view ClientPlatformString();

bool IsTouchscreen();

}  // namespace quorvel::ZkUtility
