#pragma once

#include "shared/foundation/messages/message_type_list.hpp"

namespace quorvel::MessageTypes {

// The messages of the forums and private discussions. The numbers are part of the protocol; a new one takes a number no
// feature uses.

inline constexpr MessageType GetForums{180};
inline constexpr MessageType CreateForumThread{181};
inline constexpr MessageType CreatePrivateDiscussion{182};
inline constexpr MessageType SearchPrivateDiscussions{183};
inline constexpr MessageType CreatePrivateNotes{184};
inline constexpr MessageType CreatePost{185};
inline constexpr MessageType EditPost{186};
inline constexpr MessageType GetDiscussion{187};
inline constexpr MessageType GetForumThreads{188};
inline constexpr MessageType GetPrivateMessages{189};
inline constexpr MessageType GetPrivateNotes{190};
inline constexpr MessageType ForumVote{191};
inline constexpr MessageType GetClanForumThreads{212};
inline constexpr MessageType CreateClanForumThread{213};
inline constexpr MessageType WatchForumThread{305};
inline constexpr MessageType DeletePrivateDiscussion{325};

inline constexpr auto kForumTypes =
    ListMessageTypes<GetForums, CreateForumThread, CreatePrivateDiscussion, SearchPrivateDiscussions,
                     CreatePrivateNotes, CreatePost, EditPost, GetDiscussion, GetForumThreads, GetPrivateMessages,
                     GetPrivateNotes, ForumVote, GetClanForumThreads, CreateClanForumThread, WatchForumThread,
                     DeletePrivateDiscussion>();

}  // namespace quorvel::MessageTypes
