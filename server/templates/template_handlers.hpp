#pragma once

namespace quorvel::server {

class HandlerTable;

/// The templates that players save, single-player levels among them.
void AddTemplateHandlers(HandlerTable& table);

}  // namespace quorvel::server
