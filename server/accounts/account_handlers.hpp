#pragma once

namespace quorvel::server {

class HandlerTable;

void AddSignInHandlers(HandlerTable& table);
void AddAccountSettingsHandlers(HandlerTable& table);
void AddAccountSecurityHandlers(HandlerTable& table);

}  // namespace quorvel::server
