#include "shared/protocol/community/forum_rights.hpp"

#include "shared/protocol/players/player.hpp"

namespace quorvel::ForumRights {

std::optional<NoReply> WhyNoReply(const Player& player, const ThreadStanding& thread, const PublicForum* forumOpt,
                                  bool isServer) {
    if (thread.IsLocked) {
        return NoReply::Locked;
    }
    if (thread.Type != DiscussionType::PublicForum) {
        return std::nullopt;
    }
    if (!Discussion::CanBumpThread(thread.LastPostDate, isServer)) {
        return NoReply::TooOld;
    }
    if (forumOpt && !forumOpt->MayPost(player)) {
        return NoReply::Forum;
    }
    return std::nullopt;
}

bool MayEditPost(const Player& editor, PlayerIDType author, const ThreadStanding& thread, bool isServer) {
    return (author == editor.ID || editor.Flags.IsEnabled(PlayerFlags::CanEditAnyPost)) && !thread.IsLocked &&
           Discussion::CanBumpThread(thread.LastPostDate, isServer);
}

bool MayVote(PlayerIDType voter, PlayerIDType author, const ThreadStanding& thread) {
    return voter != author && !thread.IsLocked &&
           (thread.Type == DiscussionType::PublicForum || thread.Type == DiscussionType::ClanForum);
}

}  // namespace quorvel::ForumRights
