#pragma once

namespace quorvel::server {

class HandlerTable;

/// What players say of the map families that the server has: stars, reviews and their creators' answers, reviews
/// found helpful, and favourite maps.
void AddMapFeedbackHandlers(HandlerTable& table);

}  // namespace quorvel::server
