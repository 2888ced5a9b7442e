#pragma once

namespace quorvel::server {

class HandlerTable;

/// The community tab of the main menu: what is new among the community's levels, and the events of the server.
void AddCommunityTabHandlers(HandlerTable& table);

}  // namespace quorvel::server
