#include "server/levels/level_handlers.hpp"

#include "server/levels/level_progress.hpp"
#include "server/net/handler_table.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/protocol/requests/level_requests.hpp"

namespace quorvel::server {
namespace {

/// More levels than anyone asks for at once.
constexpr std::size_t kMostLevelsAsked = 1000;

std::optional<GetSPEDataReturn> GetSPEData(Caller& who,
                                           const std::optional<std::vector<TemplateIDType>>& templateIDsOpt) {
    Require(!templateIDsOpt || templateIDsOpt->size() <= kMostLevelsAsked, ErrorTypes::ArgumentError);
    LevelProgress progress(who.Db);
    return GetSPEDataReturn{.SPEData = templateIDsOpt
                                           ? progress.Of(who.ID, std::span<const TemplateIDType>(*templateIDsOpt))
                                           : progress.Of(who.ID)};
}

}  // namespace

void AddLevelHandlers(HandlerTable& table) {
    table.OnRead(Message::GetSPEDataAsync, GetSPEData);
}

}  // namespace quorvel::server
