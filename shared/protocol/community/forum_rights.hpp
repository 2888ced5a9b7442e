#pragma once

#include <optional>
#include <string_view>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/protocol/community/discussion.hpp"

// Who may reply to a thread, edit its posts and vote on them. The thread's screen offers what these allow and the
// server refuses what they do not, from the same rules; only the server gives a thread its day of grace
// (`Discussion::CanBumpThread`), so that what a player was offered is not refused a moment later.

namespace quorvel {

struct Player;

/// What the rules read of a thread.
struct ThreadStanding {
    DiscussionType Type{};
    bool IsLocked = false;
    DateTime LastPostDate;

    static ThreadStanding Of(const Discussion& thread) {
        return {.Type = thread.Type, .IsLocked = thread.IsLocked, .LastPostDate = thread.LastPostDate};
    }
};

namespace ForumRights {

/// Why a reply may not be added, in the order the screen tells it.
enum class NoReply { Locked, TooOld, Forum };

/// Nothing when the player may reply. A public thread goes quiet after `Discussion::ForumPostLockedAfterDays`; its
/// forum's posting rule (`PublicForum::CanPostToForum`) holds when the forum is known. Who may read the thread at
/// all is the server's to decide.
std::optional<NoReply> WhyNoReply(const Player& player, const ThreadStanding& thread, const PublicForum* forumOpt,
                                  bool isServer);

/// What a post that the server's operator removed says in place of its text.
inline constexpr std::string_view kRemovedPostText = "This post was removed by the server's operator.";
/// What a refused edit of a post says beside `PermissionDenied` when the operator removed the post meanwhile.
inline constexpr std::string_view kPostRemovedRefusal = "PostRemoved";

/// The author of a post, or a player who may edit any post, edits it while the thread is open and young enough to
/// take replies. A post that the operator removed stays so for its author: only one who may edit any post writes it
/// again.
bool MayEditPost(const Player& editor, PlayerIDType author, std::string_view text, const ThreadStanding& thread,
                 bool isServer);

/// Posts are voted on in the forums, public and of a clan, while the thread is open, and never by their author.
bool MayVote(PlayerIDType voter, PlayerIDType author, const ThreadStanding& thread);

}  // namespace ForumRights
}  // namespace quorvel
