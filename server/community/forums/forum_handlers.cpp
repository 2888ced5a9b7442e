#include <nlohmann/json.hpp>

#include "server/accounts/notices.hpp"
#include "server/community/community_handlers.hpp"
#include "server/community/forums/discussions.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/protocol/players/notifications.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"

namespace quorvel::server {
namespace {

/// Those who follow the public forums hear that one of them has a new thread or post, once it is kept. The notice
/// names the forum alone, so that it tells no more than the forum's list does to anyone.
void TellForumPosted(Caller& who, int forum) {
    const nlohmann::ordered_json posted = {{"command", "ForumPosted"}, {"ForumID", forum}};
    who.Request.AfterCommit.push_back(
        [&core = who.Request.Server, frame = Message::HandleGenericDown.Frame(posted.dump())] {
            core.Sockets.Push(Discussions::kForumsChannel, frame);
        });
}

}  // namespace

void TellClanForumPosted(Caller& who, ClanIDType clan) {
    const nlohmann::ordered_json posted = {{"command", "ClanForumPosted"}, {"ClanID", clan.GetValue()}};
    who.Request.AfterCommit.push_back(
        [&core = who.Request.Server, channel = fmt::format("{}{}", Discussions::kClanForumChannel, clan.GetValue()),
         frame = Message::HandleGenericDown.Frame(posted.dump())] { core.Sockets.Push(channel, frame); });
}

namespace {

/// Whoever has the thread open reads it again: a new post, an edit or a vote. The notice names the thread alone, on a
/// channel that only those who may read it follow.
void TellDiscussionUpdated(Caller& who, DiscussionIDType discussion) {
    const nlohmann::ordered_json changed = {{"command", "DiscussionUpdated"}, {"DiscussionID", discussion.GetValue()}};
    who.Request.AfterCommit.push_back(
        [&core = who.Request.Server, channel = fmt::format("{}{}", Discussions::kChannel, discussion.GetValue()),
         frame = Message::HandleGenericDown.Frame(changed.dump())] { core.Sockets.Push(channel, frame); });
}

}  // namespace

void AddForumHandlers(ServerCore& core) {
    HandlerTable& table = core.Handlers;
    table.OnRead(Message::GetForumsAsync, [](Guest& guest) { return std::optional(Discussions(guest.Db).Forums()); });
    table.OnReadWithOptionalLogin(Message::GetForumThreadsAsync,
                                  [](Visitor& who, std::optional<int> forum, int offset, int perPage) {
                                      return Discussions(who.Db).ForumThreads(who.ID, forum, offset, perPage);
                                  });
    table.On(Message::CreateForumThreadAsync,
             [](Caller& who, int forum, const std::string& subject, const std::string& post) {
                 const DiscussionIDType made =
                     Discussions(who.Db, who.Request.From.Address).CreateForumThread(who.ID, forum, subject, post);
                 TellForumPosted(who, forum);
                 return made;
             });
    // Reading a thread marks it read, so it writes.
    table.OnWithOptionalLogin(Message::GetDiscussionAsync, [](Visitor& who, DiscussionIDType discussion, int offset,
                                                              int perPage, bool skipMarkingRead) {
        return Discussions(who.Db).Read(who.ID, discussion, offset, perPage, skipMarkingRead);
    });
    table.On(Message::CreatePostAsync, [](Caller& who, DiscussionIDType discussion, const std::string& post) {
        const Discussions::PostNews news =
            Discussions(who.Db, who.Request.From.Address).CreatePost(who.ID, discussion, post);
        const std::string subject = fmt::format(
            "{} replied to the thread {}", Accounts(who.Db).Get(who.ID).Player.DisplayName(std::nullopt), news.Subject);
        for (const PlayerIDType watcher : news.Watchers) {
            Notify(who.Request.Server, who.Db, who.Request.AfterCommit, watcher,
                   NotificationType::GetByID("ForumWatch"), subject,
                   {{"DiscussionID", discussion.GetValue()},
                    {"Url", fmt::format("/Discussion/?ID={}", discussion.GetValue())},
                    {"UrlText", "Read the thread"}});
        }
        TellOfMail(who, discussion);
        if (news.PublicForum) {
            TellForumPosted(who, *news.PublicForum);
        } else if (news.ClanForum) {
            TellClanForumPosted(who, *news.ClanForum);
        }
        TellDiscussionUpdated(who, discussion);
    });
    table.On(Message::EditPostAsync, [](Caller& who, DiscussionIDType discussion, int post, const std::string& text) {
        Discussions(who.Db, who.Request.From.Address).EditPost(who.ID, discussion, post, text);
        TellDiscussionUpdated(who, discussion);
    });
    table.On(Message::ForumVoteAsync, [](Caller& who, DiscussionIDType discussion, int post, DiscussionVote vote) {
        Discussions(who.Db).Vote(who.ID, discussion, post, vote);
        TellDiscussionUpdated(who, discussion);
    });
    table.On(Message::WatchForumThreadAsync, [](Caller& who, DiscussionIDType discussion, bool watch) {
        Discussions(who.Db).Watch(who.ID, discussion, watch);
    });
    core.Sockets.Allow(Discussions::kForumsChannel,
                       [](Transaction&, std::optional<PlayerIDType>, const std::string& channel) {
                           return channel == Discussions::kForumsChannel ? std::optional<ErrorTypes>()
                                                                         : std::optional(ErrorTypes::PermissionDenied);
                       });
    core.Sockets.Allow(Discussions::kChannel,
                       [](Transaction& db, std::optional<PlayerIDType> reader, const std::string& channel) {
                           const std::optional<int> id = SocketHub::ChannelNumber(channel, Discussions::kChannel);
                           if (!id || !Discussions(db).MayFollow(reader, DiscussionIDType(*id))) {
                               return std::optional(ErrorTypes::PermissionDenied);
                           }
                           return std::optional<ErrorTypes>();
                       });
}

}  // namespace quorvel::server
