#pragma once

#include "shared/foundation/core/ids.hpp"

namespace quorvel::server {

class ServerCore;
struct Caller;

/// The command pushed to a member of a private discussion when another writes in it: it carries "Subject" and
/// "From", the writer's name.
inline constexpr const char* kMailArrivedCommand = "MailArrived";
/// Once the write is committed, tells the discussion's other members' devices of the mail, if it is private.
void TellOfMail(Caller& who, DiscussionIDType discussion);
/// Once the write is committed, tells the members who have their clan's forum open that it has a new thread or post.
void TellClanForumPosted(Caller& who, ClanIDType clan);

/// The chat rooms' requests, their socket channels and the unread numbers in every reply's extras.
void AddChatRoomHandlers(ServerCore& core);
/// The public forums: their threads, posts, votes and watchers.
void AddForumHandlers(ServerCore& core);
/// Private mail between players, and finding it.
void AddMailHandlers(ServerCore& core);
/// Clans: founding, joining, managing and their forum, and the Idle mode's requests for help from one's clan.
void AddClanHandlers(ServerCore& core);
/// Clan wars: seasons, timeslots and their sign-ups, the games they make, territories, ranks and their rewards.
void AddClanWarHandlers(ServerCore& core);

}  // namespace quorvel::server
