#pragma once

#include "engine/scene/event.hpp"

namespace quorvel::CommunityNews {

/// The server told that the player's clan's own forum has a new thread or post.
engine::Event<>& ClanForumPosted();
/// The player put another on their block list or took them off it.
engine::Event<>& BlockListChanged();

}  // namespace quorvel::CommunityNews
