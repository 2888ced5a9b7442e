#include "server/community/community_handlers.hpp"
#include "server/community/forums/discussions.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "shared/protocol/requests/forum_requests.hpp"

// Private mail: discussions that only their members read.

namespace quorvel::server {

void AddMailHandlers(ServerCore& core) {
    HandlerTable& table = core.Handlers;
    table.On(
        Message::CreatePrivateDiscussionAsync,
        [](Caller& who, const std::string& subject, const std::vector<PlayerIDType>& players, const std::string& post) {
            return Discussions(who.Db).CreatePrivateDiscussion(who.ID, subject, players, post);
        });
    table.OnRead(Message::GetPrivateMessagesAsync, [](Caller& who, int offset, int perPage) {
        return std::optional(Discussions(who.Db).PrivateMessages(who.ID, offset, perPage));
    });
    table.OnRead(Message::SearchPrivateDiscussionsAsync, [](Caller& who, PlayerIDType other) {
        return std::optional(Discussions(who.Db).MailWith(who.ID, other));
    });
}

}  // namespace quorvel::server
