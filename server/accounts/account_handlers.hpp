#pragma once

namespace quorvel::server {

class HandlerTable;

void AddSignInHandlers(HandlerTable& table);
void AddAccountSettingsHandlers(HandlerTable& table);
void AddAccountSecurityHandlers(HandlerTable& table);
void AddPeopleHandlers(HandlerTable& table);
void AddProfileHandlers(HandlerTable& table);
void AddNoticeHandlers(HandlerTable& table);
void AddCoinHandlers(HandlerTable& table);

}  // namespace quorvel::server
