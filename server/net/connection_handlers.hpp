#pragma once

namespace quorvel::server {

class HandlerTable;

/// What belongs to a connection itself: channels, the server's clock, pongs.
void AddConnectionHandlers(HandlerTable& table);

}  // namespace quorvel::server
