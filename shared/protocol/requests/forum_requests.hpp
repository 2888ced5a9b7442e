#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/forum_message_types.hpp"
#include "shared/protocol/community/discussion.hpp"
#include "shared/protocol/community/discussion_info.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/protocol/messaging/request.hpp"

namespace quorvel::Message {

// Forum threads and private mail are both discussions. An `offset` counts the threads or posts before the page.

inline constexpr Request<std::optional<std::vector<PublicForum>>()> GetForumsAsync{MessageTypes::GetForums};

/// Without a forum it lists the threads of all of them.
inline constexpr Request<std::optional<DiscussionInfos>(Auth authOpt, std::optional<int> forumIDOpt, int offset,
                                                        int numPerPage)>
    GetForumThreadsAsync{MessageTypes::GetForumThreads};

inline constexpr Request<DiscussionIDType(Auth, int forumID, std::string subject, std::string initialPost)>
    CreateForumThreadAsync{MessageTypes::CreateForumThread};

inline constexpr Request<std::optional<DiscussionInfos>(Auth, int offset, int numPerPage)> GetClanForumThreadsAsync{
    MessageTypes::GetClanForumThreads};

inline constexpr Request<DiscussionIDType(Auth, std::string subject, std::string initialPost)>
    CreateClanForumThreadAsync{MessageTypes::CreateClanForumThread};

inline constexpr Request<std::optional<DiscussionInfos>(Auth, int offset, int numPerPage)> GetPrivateMessagesAsync{
    MessageTypes::GetPrivateMessages};

inline constexpr Request<DiscussionIDType(Auth, std::string subject, std::vector<PlayerIDType> playerIDs,
                                          std::string initialPost)>
    CreatePrivateDiscussionAsync{MessageTypes::CreatePrivateDiscussion};

/// Takes the mail out of the caller's list; the others who took part keep it.
inline constexpr Request<void(Auth, DiscussionIDType)> DeletePrivateDiscussionAsync{
    MessageTypes::DeletePrivateDiscussion};

/// The mail exchanged with one player.
inline constexpr Request<std::optional<std::vector<DiscussionInfo>>(Auth, PlayerIDType)> SearchPrivateDiscussionsAsync{
    MessageTypes::SearchPrivateDiscussions};

inline constexpr Request<std::optional<DiscussionForClient>(Auth authOpt, DiscussionIDType, int offset,
                                                            int postsPerPage, bool skipMarkingRead)>
    GetDiscussionAsync{MessageTypes::GetDiscussion};

inline constexpr Request<void(Auth, DiscussionIDType, std::string post)> CreatePostAsync{MessageTypes::CreatePost};

inline constexpr Request<void(Auth, DiscussionIDType, int postID, std::string newPost)> EditPostAsync{
    MessageTypes::EditPost};

inline constexpr Request<void(Auth, DiscussionIDType, int postID, DiscussionVote)> ForumVoteAsync{
    MessageTypes::ForumVote};

inline constexpr Request<void(Auth, DiscussionIDType, bool watch)> WatchForumThreadAsync{
    MessageTypes::WatchForumThread};

}  // namespace quorvel::Message
