#pragma once

namespace quorvel::server {

class ServerCore;

/// Mods: their authors make, name, publish and delete them, games fetch them, and authors read what went wrong. The
/// author's devices may follow a mod's channel to hear each new version of its files.
void AddModHandlers(ServerCore& core);

}  // namespace quorvel::server
