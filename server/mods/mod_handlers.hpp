#pragma once

namespace quorvel::server {

class HandlerTable;

/// Mods: their authors make, name, publish and delete them, games fetch them, and authors read what went wrong.
void AddModHandlers(HandlerTable& table);

}  // namespace quorvel::server
