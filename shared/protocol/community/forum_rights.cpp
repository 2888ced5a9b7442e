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
    const bool forumGivesReason = forumOpt && forumOpt->CanPostToForum(player).has_value();
    if (forumGivesReason) {
        return NoReply::Forum;
    }
    return std::nullopt;
}

bool MayEditPost(const Player& editor, PlayerIDType author, std::string_view text, const ThreadStanding& thread,
                 bool isServer) {
    const bool editsAny = editor.Flags.IsEnabled(PlayerFlags::CanEditAnyPost);
    const bool asAuthor = author == editor.ID && text != kRemovedPostText;
    return (asAuthor || editsAny) && !thread.IsLocked && Discussion::CanBumpThread(thread.LastPostDate, isServer);
}

bool MayVote(PlayerIDType voter, PlayerIDType author, const ThreadStanding& thread) {
    return voter != author && !thread.IsLocked &&
           (thread.Type == DiscussionType::PublicForum || thread.Type == DiscussionType::ClanForum);
}

}  // namespace quorvel::ForumRights
