#include "server/community/community_handlers.hpp"
#include "server/community/forums/discussions.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "shared/protocol/requests/forum_requests.hpp"

namespace quorvel::server {

void AddForumHandlers(ServerCore& core) {
    HandlerTable& table = core.Handlers;
    table.OnRead(Message::GetForumsAsync, [](Guest& guest) { return std::optional(Discussions(guest.Db).Forums()); });
    table.OnReadWithOptionalLogin(Message::GetForumThreadsAsync,
                                  [](Visitor& who, std::optional<int> forum, int offset, int perPage) {
                                      return Discussions(who.Db).ForumThreads(who.ID, forum, offset, perPage);
                                  });
    table.On(Message::CreateForumThreadAsync,
             [](Caller& who, int forum, const std::string& subject, const std::string& post) {
                 return Discussions(who.Db).CreateForumThread(who.ID, forum, subject, post);
             });
    // Reading a thread marks it read, so it writes.
    table.OnWithOptionalLogin(Message::GetDiscussionAsync, [](Visitor& who, DiscussionIDType discussion, int offset,
                                                              int perPage, bool skipMarkingRead) {
        return Discussions(who.Db).Read(who.ID, discussion, offset, perPage, skipMarkingRead);
    });
    table.On(Message::CreatePostAsync, [](Caller& who, DiscussionIDType discussion, const std::string& post) {
        Discussions(who.Db).CreatePost(who.ID, discussion, post);
    });
    table.On(Message::EditPostAsync, [](Caller& who, DiscussionIDType discussion, int post, const std::string& text) {
        Discussions(who.Db).EditPost(who.ID, discussion, post, text);
    });
    table.On(Message::ForumVoteAsync, [](Caller& who, DiscussionIDType discussion, int post, DiscussionVote vote) {
        Discussions(who.Db).Vote(who.ID, discussion, post, vote);
    });
    table.On(Message::WatchForumThreadAsync, [](Caller& who, DiscussionIDType discussion, bool watch) {
        Discussions(who.Db).Watch(who.ID, discussion, watch);
    });
}

}  // namespace quorvel::server
