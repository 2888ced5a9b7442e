#pragma once

// The web site's pages that the game opens on its own server: a clan's, a ladder's, a ladder team's, a player's
// profile, a published mod's code, what each level unlocks, and the terms of service. Each is one plain page; the
// terms are the file "terms-of-service.txt" that the operator writes in the data folder, read at each request so that
// a change shows without a restart.

namespace quorvel::server {

class ServerCore;

void AddWebPages(ServerCore& core);

}  // namespace quorvel::server
